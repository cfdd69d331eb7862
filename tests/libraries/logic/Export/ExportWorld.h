// A generated project as the export meets it, composed by the program's own controllers: two frame-numbered 4 s and
// 3 s clips with tones, a still picture, a 2 s crossfade between the clips and a title over the still, in a 320 x 180
// 25 fps 48 kHz stereo project. With a journal of what a transcoder signals.
#pragma once

#include "ExportFixture.h"

#include "../Composition/Program.h"
#include "../Composition/SnapshotRequester.h"

#include "logic/Export/PresetProvider.h"
#include "logic/Export/Transcoder.h"
#include "logic/Transition/Kinds.h"

#include <QComboBox>
#include <QImage>
#include <QSize>
#include <QThread>

#include <string>
#include <vector>

namespace ExportTest {

// A frame-numbered clip, with a tone unless `withSound` is false.
inline std::string codedClip(const std::string& name, double seconds, bool withSound = true)
{
    QStringList arguments = MediaFixtures::CodedVideo(320, 180, 25, seconds);
    if (withSound)
        arguments << MediaFixtures::Tone(48000, 2, seconds) << "-c:a"
                  << "aac"
                  << "-shortest";
    arguments << "-c:v"
              << "libx264"
              << "-preset"
              << "ultrafast"
              << "-g"
              << "25";
    return MediaFixtures::Generate("export-" + name + (withSound ? ".mp4" : "-silent.mp4"), arguments);
}

// A teal away from full scale in every channel, so that a movie of the wrong colour range or matrix shows another.
inline std::string stillPicture()
{
    return MediaFixtures::Generate(
        "export-still.png", { "-f", "lavfi", "-i", "color=c=0x28D8D8:s=320x180:d=1", "-frames:v", "1" });
}

// The tests' project format: 320 x 180 square pixels at 25 fps, stereo sound at `sampleRate`.
inline void setSmallFormat(Timeline::Object& t, int sampleRate = 48000)
{
    t.width = 320;
    t.height = 180;
    t.frameRateN = 25;
    t.frameRateD = 1;
    t.aspectX = 1;
    t.aspectY = 1;
    t.sampleRate = sampleRate;
    t.channelLayout = 2;
}

// The composed pictures of the program's project at the times (ms) at the project's size, as the title editor gets
// them while the player shows the project; a null image where none came.
inline std::vector<QImage> composedPictures(CompositionTest::Program& program, const std::vector<long long>& times)
{
    const Media::Video* video = program.timeline->composition->video;
    const auto* record = program.consumer.add(video);
    CompositionTest::SnapshotRequester requester;
    std::vector<QImage> pictures;
    for (const long long ms : times) {
        const auto picture = requester.ask(video, ms, nullptr);
        pictures.push_back(picture ? picture->toImage() : QImage());
    }
    program.consumer.remove(record);
    return pictures;
}

// The project: A at 0 s for 4 s, B from 2 s for 3 s (crossfade 2 s to 4 s), the still from 5 s for 4 s and a title
// from 5.5 s for 2 s; 9 s in all. `withSound` false makes the clips of files without sound.
struct ProjectWorld : CompositionTest::Program
{
    explicit ProjectWorld(bool withSound = true)
    {
        editor.edit(timeline, [](Timeline::Object& t) { setSmallFormat(t); });
        const size_t perClip = withSound ? 2 : 1;
        ready = add(codedClip("a", 4, withSound), 0, perClip) && add(codedClip("b", 3, withSound), -1, 2 * perClip)
            && add(stillPicture(), -1, 2 * perClip + 1);
        if (!ready)
            return;
        const size_t clips = 2 * perClip + 1;
        const Timeline::Clip* first = clipAt(Timeline::VideoTrack, 0);
        editor.send(Timeline::TransitionAddRequest(timeline, first, new Transition::Crossfade, 2000));
        editor.send(Timeline::TitleAddRequest(
            timeline, new Overlay::Preset(CompositionTest::squareTitle("#00ff00", 60, 10, 10)), 5500, 2000));
        ready = CompositionTest::runUntil([&] { return timeline->clips.size() == clips + 1; }, 10000);
    }

    // Adds the file and waits until the timeline holds `count` clips.
    bool add(const std::string& path, long long position, size_t count)
    {
        addFile(path, position);
        return CompositionTest::runUntil([&] { return timeline->clips.size() == count; }, 30000);
    }

    const Composition::Object* composition() const { return timeline->composition; }
    long long lengthMs() const { return composition()->range->to - composition()->range->from; }

    // The composed pictures at the times (ms) at the project's size, as the title editor gets them while the player
    // shows the project; a null image where none came.
    std::vector<QImage> snapshots(const std::vector<long long>& times) { return composedPictures(*this, times); }

    bool ready = false;
};

// The composition's pictures at 1 s (clip A alone), 3 s (the middle of the crossfade) and 6 s (the still under the
// title), which a movie of the project shows at the same times; and the picture one frame after 1 s, which differs
// from the one at 1 s only in the frame number's blocks, so a movie one frame off does not match.
struct Snapshots
{
    explicit Snapshots(ProjectWorld& project)
        : times { 1000, 3000, 6000 }
    {
        std::vector<long long> asked = times;
        asked.push_back(1040);
        pictures = project.snapshots(asked);
        nextToFirst = pictures.back();
        pictures.pop_back();
    }
    QSize size() const { return pictures.front().size(); }

    std::vector<long long> times;
    std::vector<QImage> pictures;
    QImage nextToFirst;
};

// A preset provider over the catalogue in the resources folder, with its list.
struct Presets
{
    Presets() { provider.setComboBox(&combo); }
    // Makes the preset current; false when the catalogue has no such preset.
    bool choose(const std::string& id)
    {
        for (const std::string& tag : provider.tags()) {
            provider.selectTag(tag);
            const int row = combo.findData(QString::fromStdString(id));
            if (row >= 0) {
                combo.setCurrentIndex(row);
                return provider.preset() && provider.preset()->GetId() == id;
            }
        }
        return false;
    }

    QComboBox combo;
    Export::PresetProvider provider;
};

// What a transcoder signalled, in order, and on which thread.
class Journal : public QObject
{
public:
    explicit Journal(Export::Transcoder& transcoder)
    {
        connect(&transcoder, &Export::Transcoder::started, this, [this] { note("started"); });
        connect(&transcoder, &Export::Transcoder::progressChanged, this, [this](int percent, int remaining) {
            lastPercent = percent;
            note("progress");
        });
        connect(&transcoder, &Export::Transcoder::stopped, this, [this] { note("stopped"); });
        connect(&transcoder, &Export::Transcoder::failed, this, [this](const QString& text) {
            message = text;
            note("failed");
        });
    }
    void note(const std::string& event)
    {
        events.push_back(event);
        if (QThread::currentThread() != thread())
            offThread = true;
    }
    bool has(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    bool ended() const { return has("stopped"); }
    // The events other than progress, in order.
    std::vector<std::string> milestones() const
    {
        std::vector<std::string> result;
        for (const std::string& event : events) {
            if (event != "progress")
                result.push_back(event);
        }
        return result;
    }

    std::vector<std::string> events;
    QString message;
    int lastPercent = -1;
    bool offThread = false;
};

// A file of that name in the tests' folder.
inline QString outputPath(const QString& name)
{
    return QString::fromStdString(MediaFixtures::TempFolder()) + "/" + name;
}

inline Export::Transcoder::Data request(
    const Composition::Object* composition, const QString& path, Export::PresetProvider& provider)
{
    Export::Transcoder::Data data;
    data.composition = composition;
    data.outputPath = path;
    data.presetProvider = &provider;
    return data;
}

inline Export::Transcoder::Data request(
    const ProjectWorld& project, const QString& path, Export::PresetProvider& provider)
{
    return request(project.composition(), path, provider);
}

// Runs the event loop until the journal shows the end, or for `ms` at most.
inline bool runToEnd(const Journal& journal, int ms = 240000)
{
    return CompositionTest::runUntil([&] { return journal.ended(); }, ms);
}

} // namespace ExportTest
