// A composition controller composing for real: clips made with the ffmpeg command and decoded by the processing
// layer, served by a stand-in owner of the source stream records (at once or when the test says), built into range
// streams by the real media source controller, and read back by consumers of the composed streams.
#pragma once

#include "CompositionWorld.h"

#include "CompositionTestSupport.h"

#include "logic/Media/SourceController.h"

#include "Overlay/Preset.h"
#include "Types/Image.h"

#include <QImage>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace CompositionTest {

// 160 x 120 of one colour at 25 fps.
inline std::string colourClip(const std::string& name, int seconds)
{
    return MediaFixtures::Generate("compose-" + name + "-" + std::to_string(seconds) + "s.mp4",
        { "-f", "lavfi", "-i", QString("color=c=%1:s=160x120:r=25:d=%2").arg(QString::fromStdString(name)).arg(seconds),
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" });
}

// 48 kHz stereo signed 16-bit.
inline std::string toneClip(int frequency, int seconds)
{
    return MediaFixtures::Generate("compose-tone-" + std::to_string(frequency) + "-" + std::to_string(seconds) + ".wav",
        { "-f", "lavfi", "-i", QString("sine=frequency=%1:sample_rate=48000:duration=%2").arg(frequency).arg(seconds),
            "-ac", "2", "-c:a", "pcm_s16le" });
}

// Takes the records of the tracks it knows and gives each a freshly decoded stream (and a preview stream when
// `previews` is on), at once or when `supply` is called. With `previewsInPlace` each record has its preview stream
// from its add on, written into it without a change, as the media controller hands a thumbnail stream it has already.
template <class M, class I> class SourceOwner : public Stream::View<M, I>
{
public:
    using Record = Stream::Object<M, I>;
    using Make = std::function<boost::intrusive_ptr<I>()>;

    SourceOwner()
        : Message::Details::Agent("Media::Controller", false)
    {
        Message::View<Record>::ownAllNewObjects(true);
    }

    void addRequested(Record* record) override
    {
        if (tracks.count(record->source) == 0)
            return;
        Message::View<Record>::addRequested(record);
        if (previewsInPlace)
            record->preview = tracks.at(record->source)();
        requests.push_back(record);
        if (immediate)
            supply(record);
        else
            waiting.push_back(record);
    }
    void removeRequested(Record* record) override
    {
        ++removals;
        Message::View<Record>::removeRequested(record);
    }

    void supply(const Record* record, bool withPreview)
    {
        auto chain = this->streamChange(record);
        chain.value->impl = tracks.at(record->source)();
        if (withPreview)
            chain.value->preview = tracks.at(record->source)();
        chain.value->isAvailable = true;
        chain.value->version += 1;
    }
    void supply(const Record* record) { supply(record, previews); }
    void supplyWaiting()
    {
        const auto all = waiting;
        waiting.clear();
        for (const Record* record : all) {
            if (this->streamIsObserved(record))
                supply(record);
        }
    }
    void givePreview(const Record* record) { givePreview(record, tracks.at(record->source)()); }
    void givePreview(const Record* record, const boost::intrusive_ptr<I>& preview)
    {
        auto chain = this->streamChange(record);
        chain.value->preview = preview;
    }
    // The record's track went, as when its file failed: it has no source and nothing available any more.
    void orphan(const Record* record)
    {
        auto chain = this->streamChange(record);
        chain.value->source = nullptr;
        chain.value->isAvailable = false;
    }
    void setAvailable(const Record* record, bool on)
    {
        auto chain = this->streamChange(record);
        chain.value->isAvailable = on;
    }

    std::map<const M*, Make> tracks;
    bool immediate = true;
    bool previews = false;
    bool previewsInPlace = false;
    std::vector<const Record*> requests;
    std::vector<const Record*> waiting;
    int removals = 0;
};

using VideoSourceOwner = SourceOwner<Media::Video, Korrin::Proc::IStreamVideo>;
using AudioSourceOwner = SourceOwner<Media::Audio, Korrin::Proc::IStreamAudio>;

// The controller with its neighbours. Clips are added with `clip`, each bound to a source of its own track.
struct ComposeWorld
{
    ComposeWorld()
        : video(builder.video(160, 120))
        , audio(builder.audio())
        , consumer("video")
        , listener("audio")
    {
        audio->sampleRate = 48000;
    }
    ~ComposeWorld()
    {
        for (auto& record : consumer.records) {
            if (consumer.streamIsObserved(record.get()))
                consumer.remove(record.get());
        }
        for (auto& record : listener.records) {
            if (listener.streamIsObserved(record.get()))
                listener.remove(record.get());
        }
    }

    struct Clip
    {
        Composition::Range* range = nullptr;
        Media::Video* track = nullptr;
        Media::Source<Media::Video>* source = nullptr;
        Media::Audio* sound = nullptr;
        Media::Source<Media::Audio>* audioSource = nullptr;
    };

    // A range of the level over [from, to) whose video plays `path` from 0 (level 1) or whose sound does (level 2).
    Clip& clip(long long from, long long to, int level, const std::string& path)
    {
        Clip made;
        made.range = builder.range(from, to, level);
        if (level == 1) {
            tracks.push_back(std::make_unique<Media::Video>());
            made.track = tracks.back().get();
            videoSources.push_back(std::make_unique<Media::Source<Media::Video>>());
            made.source = videoSources.back().get();
            made.source->source = made.track;
            made.source->to = to - from;
            videoOwner.tracks[made.track] = [path] { return CompositionTestSupport::DecodedVideo(path); };
        } else {
            sounds.push_back(std::make_unique<Media::Audio>());
            made.sound = sounds.back().get();
            audioSources.push_back(std::make_unique<Media::Source<Media::Audio>>());
            made.audioSource = audioSources.back().get();
            made.audioSource->source = made.sound;
            made.audioSource->to = to - from;
            audioOwner.tracks[made.sound] = [path] { return CompositionTestSupport::DecodedAudio(path); };
        }
        clips.push_back(made);
        return clips.back();
    }
    // The composition of the clips made so far, `length` ms long, handed to the controller; sources bound after.
    Composition::Object* compose(long long length)
    {
        std::vector<Composition::Range*> members;
        for (const Clip& made : clips)
            members.push_back(made.range);
        composition = builder.composition(length, video, audio, members);
        for (const Clip& made : clips) {
            if (made.source)
                relations.bind(made.range, made.source);
            if (made.audioSource)
                relations.bind(made.range, made.audioSource);
        }
        return composition;
    }

    Composition::EngineVideo* videoEngine(const Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>* record)
    {
        const auto found = controller.video().engines.find(record);
        return found == controller.video().engines.end() ? nullptr : found->second;
    }
    Composition::EngineAudio* audioEngine(const Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio>* record)
    {
        const auto found = controller.audio().engines.find(record);
        return found == controller.audio().engines.end() ? nullptr : found->second;
    }

    Connection::Synchronizer synchronizer;
    Builder builder;
    ClipRelations relations;
    Media::SourceController sources;
    VideoSourceOwner videoOwner;
    AudioSourceOwner audioOwner;
    Composition::Controller controller;
    Media::Video* video;
    Media::Audio* audio;
    VideoConsumer consumer;
    AudioConsumer listener;
    Composition::Object* composition = nullptr;
    std::deque<Clip> clips;
    std::vector<std::unique_ptr<Media::Video>> tracks;
    std::vector<std::unique_ptr<Media::Audio>> sounds;
    std::vector<std::unique_ptr<Media::Source<Media::Video>>> videoSources;
    std::vector<std::unique_ptr<Media::Source<Media::Audio>>> audioSources;
};

// The B, G and R of a composed picture's pixel at a time (the centre by default); -1s when no frame comes.
inline std::array<int, 3> pixelAt(Korrin::Proc::IStreamVideo& stream, long long ms, int x = -1, int y = -1)
{
    const auto frame = CompositionTestSupport::FrameAt(stream, ms * 1000);
    if (!frame)
        return { -1, -1, -1 };
    const uint32_t px = x < 0 ? frame->GetWidth() / 2 : static_cast<uint32_t>(x);
    const uint32_t py = y < 0 ? frame->GetHeight() / 2 : static_cast<uint32_t>(y);
    const uint8_t* pixel = frame->GetData(0) + py * frame->GetLineSize(0) + px * 4;
    return { pixel[0], pixel[1], pixel[2] };
}

inline bool near(const std::array<int, 3>& expected, const std::array<int, 3>& actual, int tolerance = 8)
{
    for (int c = 0; c < 3; ++c) {
        if (std::abs(expected[c] - actual[c]) > tolerance)
            return false;
    }
    return true;
}

inline std::array<int, 3> rgbAt(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return { qBlue(pixel), qGreen(pixel), qRed(pixel) };
}

// How many pixels of the picture have the colour: titles are laid out in their own space, scaled to the frame.
inline int countOf(const std::array<int, 3>& colour, const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += near(colour, rgbAt(image, x, y), 10) ? 1 : 0;
    }
    return count;
}
inline int countOf(const std::array<int, 3>& colour, const Types::Image* picture)
{
    return picture ? countOf(colour, picture->toImage()) : -1;
}
inline int countOf(const std::array<int, 3>& colour, Korrin::Proc::IStreamVideo& stream, long long ms)
{
    const auto frame = CompositionTestSupport::FrameAt(stream, ms * 1000);
    if (!frame)
        return -1;
    return countOf(colour,
        QImage(frame->GetData(0), int(frame->GetWidth()), int(frame->GetHeight()), frame->GetLineSize(0),
            QImage::Format_RGB32));
}

// A title of one SVG item: a square of `colour` ("#rrggbb") covering `side` pixels from the top left corner.
inline Overlay::Preset squareTitle(const QString& colour, int side = 60, int x = 0, int y = 0)
{
    Overlay::Preset preset;
    preset.scriptId = "Empty";
    Overlay::Item item;
    item.type = Overlay::Item::PICTURE;
    item.text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%2\" height=\"%2\" "
                               "viewBox=\"0 0 100 100\"><rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" "
                               "fill=\"%1\"/></svg>")
                    .arg(colour)
                    .arg(side)
                    .toStdString();
    item.transform = Types::Transform::fromQTransform(QTransform::fromTranslate(x, y));
    preset.items.push_back(item);
    return preset;
}

} // namespace CompositionTest
