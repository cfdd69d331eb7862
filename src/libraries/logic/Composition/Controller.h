// Composition::Controller: keeps the composed media of every composition in step with the composition.
//
// Owns (message sense): every Composition::Object; it takes every add request for one and applies change and remove
// requests by default. Its creator (the timeline's composition builder) keeps the storage. It observes each
// composition's ranges (all of them, not only the principal one), markers and video and audio descriptors through its
// composite view.
// Owns (storage): the video and the audio stream provider, which share its agent's name.
// Feeds the providers: a new, changed or removed video or audio descriptor of a composition is passed on at once;
// changes of compositions and of their ranges are gathered and passed on in one pass 10 ms later, except that ranges
// leaving a composition are passed on at once, before their owner deletes them.
// GUI thread only. Nothing is thrown, nothing reported.
#pragma once

#include "logic/Composition/EngineAudio.h"
#include "logic/Composition/EngineVideo.h"
#include "logic/Composition/SnapshotProvider.h"
#include "logic/Composition/StreamProvider.h"
#include "logic/Composition/ThumbnailCache.h"

#include "Composition/View.h"

#include "Korrin/Conf/SampleInfo.h"
#include "Korrin/Proc/SettingsResizer.h"
#include "Korrin/Util/Scheduler.h"

#include <QSet>

namespace Composition {

class Controller : public Composition::View
{
public:
    class VideoStreamProvider;
    class AudioStreamProvider;

    Controller();
    ~Controller() override;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // The deferred pass: every composition changed since the last one is synchronised, video first.
    void updateDirtyCompositions();

    VideoStreamProvider& video() { return *videoProvider; }
    AudioStreamProvider& audio() { return *audioProvider; }

protected:
    void compositionAdded(const Composition::Object* composition) override;
    void compositionRemoved(const Composition::Object* composition) override;
    void compositionChanged(const Composition::Object* composition) override;
    void compositionChanged(const Composition::Object* composition, const Composition::Object* old) override;
    void videoAdded(const Media::Video* video) override;
    void videoChanged(const Media::Video* video) override;
    void videoRemoved(const Media::Video* video) override;
    void audioAdded(const Media::Audio* audio) override;
    void audioChanged(const Media::Audio* audio) override;
    void audioRemoved(const Media::Audio* audio) override;
    void rangeChanged(const Composition::Range* range) override;

private:
    void markDirty(const Composition::Object* composition);

    Korrin::Util::Scheduler<Controller> dirtyScheduler;
    QSet<const Composition::Object*> dirtyCompositions;
    VideoStreamProvider* videoProvider = nullptr;
    AudioStreamProvider* audioProvider = nullptr;
};

class Controller::VideoStreamProvider
    : public StreamProvider<Media::Video, Korrin::Proc::IStreamVideo, Composition::EngineVideo>,
      public Composition::SnapshotProvider
{
public:
    explicit VideoStreamProvider(const Message::Details::Agent& agent);
    ~VideoStreamProvider() override;

    // The range's source stream built by the media source controller at the composition's frame size, as long as
    // the range; null (and one ERROR line) when it cannot be built.
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> prepareStream(
        const SlaveType& slave, Composition::EngineVideo* engine) override;
    // The range's 114 x 64 thumbnail, handed to the range's picture relation; false when the range has one already
    // or none can be made. A range without effects shares the picture made for another that shows the same one.
    bool generatePreview(const SlaveType& slave, Composition::EngineVideo* engine) override;
    // The map's output frame and frame rate are the composition's; the title overlay shows every title.
    void fillSettings(Composition::EngineVideo* engine) override;
    // Black in every stretch of a level where no source plays.
    void fillHoles(Composition::EngineVideo* engine) override;
    // The transition attached to the earlier range over every overlap of start-order neighbours of a level; an
    // overlap without a usable transition is logged and left as the map shows it (the later source on top).
    void fillTransitions(Composition::EngineVideo* engine) override;
    // The shared thumbnails go with the last range: a closed project's pictures are not kept for the next one.
    void sourcesGone() override;
    // A shared thumbnail goes with the last range that shows it: the ranges of the stock previews keep their sources
    // for as long as the program runs, so a closed project's pictures cannot wait for the last range of all.
    void previewDropped(const Composition::Range* range) override;
    const Types::Image* createSnapshot(
        const Media::Video* video, long long time, const Overlay::Preset* preset) override;

    // Rebuilds the engine's title overlay from the titles of its composition's ranges, leaving out `leftOut`.
    void updateOverlay(Composition::EngineVideo* engine, QSet<const Overlay::Preset*> leftOut);

    // The output frame of a composition: its size at 1:1, fitted by its resize mode (0 letterbox, 1 stretch, 2 crop,
    // anything else letterbox).
    static Korrin::Proc::SettingsResizer outputResizeSettings(const Media::Video& video);
    // Every range thumbnail: 114 x 64, letterboxed.
    const Korrin::Proc::SettingsResizer& previewResizeSettings() const;

    // How long a snapshot waits at most for its composition's rebuild.
    int snapshotWaitMs = 10000;
    // The thumbnails made so far, shared by the ranges that show the same picture.
    ThumbnailCache thumbnails;
};

class Controller::AudioStreamProvider
    : public StreamProvider<Media::Audio, Korrin::Proc::IStreamAudio, Composition::EngineAudio>
{
public:
    explicit AudioStreamProvider(const Message::Details::Agent& agent);

    // The range's source sound built by the media source controller, as long as the range; null (and one ERROR
    // line) when it cannot be built.
    boost::intrusive_ptr<Korrin::Proc::IStreamAudio> prepareStream(
        const SlaveType& slave, Composition::EngineAudio* engine) override;
    bool generatePreview(const SlaveType& slave, Composition::EngineAudio* engine) override;
    // Every map of the engine gets the composition's sample description.
    void fillSettings(Composition::EngineAudio* engine) override;

    static Korrin::Conf::SampleInfo sampleInfo(const Media::Audio& audio);
    // Silence in the holes of the crossfading level; the other levels' shared map is completed by the engine.
    void fillHoles(Composition::EngineAudio* engine) override;
    // A crossfade over every overlap on the crossfading level, whatever transition the clips have.
    void fillTransitions(Composition::EngineAudio* engine) override;
    // Sound is composed of its sources alone: no transition object or title preset reaches it.
    bool composesDecorations() const override { return false; }
};

} // namespace Composition
