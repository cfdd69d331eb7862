/*
 * Turns one source's decoded stream into a stream ready for a composition range by wrapping it in
 * processing filters, or renders one frame of it as a thumbnail. Requests arrive through the base
 * class's `notify`, which calls `buildStream` or `generatePreview` of the agent for the medium.
 * Each stage takes a stream and returns either a new one wrapped around it or the same one when
 * there is nothing to change, so the order of the stages is the order of processing. Video runs
 * size, turn, effects, then time; audio runs volume, time, then effects. Stream lengths and
 * `duration` are in microseconds, a source's `from` and `to` in milliseconds.
 */
#include "logic/Media/SourceController.h"

#include "logic/Effect/SettingsRequester.h"
#include "logic/FrameStretch.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/Proc/SettingsEffectTranspose.h"
#include "Korrin/Proc/SettingsFilters.h"

#include <QImage>

#include <glog/logging.h>

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

namespace Media {

using Korrin::Conf::IFormatCodecVideo;
using Korrin::Proc::ImplNames;

namespace {

// Lengths of the processing side count microseconds; a model length is compared after truncating them to ms.
const long long TimeMapWindowUs = 86'400'000'000; // 24 hours
const long long StillFrameRate = 25;

// Asked of the core manager at each use, so no factory pointer is held here between requests.
boost::intrusive_ptr<Korrin::Proc::IFilterFactory> filters()
{
    return Korrin::Core::CoreManager::Instance()->GetFilterFactory();
}

boost::intrusive_ptr<Korrin::Proc::IEffectFactory> effectFactory()
{
    return Korrin::Core::CoreManager::Instance()->GetEffectFactory();
}

// A stream that reports no format counts as moving, not as a still.
bool isStill(const Korrin::Proc::IStreamVideo& stream)
{
    const boost::intrusive_ptr<IFormatCodecVideo> format = stream.GetFormatCodec();
    return format && format->GetProperty()[IFormatCodecVideo::TAG_IMAGE_FLAG].GetBool();
}

// The cut to the source's interval, when the stream is not already that long.
template <class I, class Map>
boost::intrusive_ptr<I> cut(
    const boost::intrusive_ptr<I>& stream, const boost::intrusive_ptr<Map>& map, long long from, long long to)
{
    map->SetWindow(0, TimeMapWindowUs);
    // Milliseconds to microseconds: an interval of 2000 to 5000 becomes 2'000'000 to 5'000'000.
    map->SetInterval(from * 1000, to * 1000);
    return map->Apply(stream);
}

// Compares in whole milliseconds, so a surplus below one is ignored: 5'000'999 µs equals 5000 ms,
// but 4'999'999 µs truncates to 4999 and differs.
bool differs(long long lengthUs, long long lengthMs)
{
    return lengthUs / 1000 != lengthMs;
}

template <class Source> bool isSkipped(const Effect::Object* effect, const Source* source)
{
    if (effect)
        return false;
    LOG(WARNING) << "A null effect of the source " << static_cast<const void*>(source) << " is skipped";
    return true;
}

// What the effect loop needs of one medium: its effect chain, its effects by class id, and which effects it takes.
template <class I> struct Medium;

template <> struct Medium<Korrin::Proc::IStreamVideo>
{
    using Chain = Korrin::Proc::IEffectChainVideo;
    using OneInputEffect = Korrin::Proc::IOneInputEffectVideo;
    static constexpr const char* name = "video";

    static boost::intrusive_ptr<Chain> chain(const boost::intrusive_ptr<Korrin::Proc::IStreamVideo>& stream)
    {
        return filters()->CreateEffectChainVideo(stream, ImplNames::DEFAULT);
    }
    static boost::intrusive_ptr<OneInputEffect> effect(const std::string& classId)
    {
        return effectFactory()->CreateVideoEffect(classId, ImplNames::DEFAULT);
    }
    // Refuses nothing by type: an effect that the factory cannot make for video drops out at the
    // null check in `addEffects`.
    static bool takes(const Effect::Object*) { return true; }
};

template <> struct Medium<Korrin::Proc::IStreamAudio>
{
    using Chain = Korrin::Proc::IEffectChainAudio;
    using OneInputEffect = Korrin::Proc::IOneInputEffectAudio;
    static constexpr const char* name = "audio";

    static boost::intrusive_ptr<Chain> chain(const boost::intrusive_ptr<Korrin::Proc::IStreamAudio>& stream)
    {
        return filters()->CreateEffectChainAudio(stream, ImplNames::DEFAULT);
    }
    static boost::intrusive_ptr<OneInputEffect> effect(const std::string& classId)
    {
        return effectFactory()->CreateAudioEffect(classId, ImplNames::DEFAULT);
    }
    // Reads the object's type, so it must be called with a non-null effect. Whatever is not an
    // audio effect is refused.
    static bool takes(const Effect::Object* object)
    {
        if (object->type() == Effect::Object::AUDIO_EFFECT)
            return true;
        LOG(WARNING) << "The video effect " << object->id << " of an audio source is skipped";
        return false;
    }
};

// Adds the source's effects in list order to `chain`, which is made over `stream` when first needed. A null effect,
// one of the other medium, one without settings and one the library has no effect for are skipped with a warning.
template <class I, class M>
void addEffects(const Media::Source<M>* source, const boost::intrusive_ptr<I>& stream,
    boost::intrusive_ptr<typename Medium<I>::Chain>& chain)
{
    const std::deque<const Effect::Object*> effects = source->effects; // a change of the list does not reach the loop
    for (const Effect::Object* object : effects) {
        // The null test has to come first: `takes` may dereference the object, and the short
        // circuit keeps a null from reaching it.
        if (isSkipped(object, source) || !Medium<I>::takes(object))
            continue;
        // `settings` is a bare pointer obtained from `requester`, which therefore stays in scope
        // until `Initialize`, the last use of the settings.
        const Effect::SettingsRequester requester(object);
        const Korrin::Proc::Settings* settings = requester.settings();
        if (!settings) {
            LOG(WARNING) << "The effect " << object->id << " has no settings and is skipped";
            continue;
        }
        const boost::intrusive_ptr<typename Medium<I>::OneInputEffect> effect
            = Medium<I>::effect(settings->GetClassId());
        if (!effect) {
            LOG(WARNING) << "No " << Medium<I>::name << " effect for " << settings->GetClassId() << "; the effect "
                         << object->id << " is skipped";
            continue;
        }
        effect->Initialize(*settings);
        // Made only once an effect is ready, so a source whose effects are all skipped leaves
        // `chain` null and its stream unwrapped. A chain that already holds the turn is kept, and
        // the effects follow the turn.
        if (!chain)
            chain = Medium<I>::chain(stream);
        chain->AddEffect(effect);
    }
}

} // namespace

int SourceController::quarterTurns(int angle)
{
    // Widened before the negation below, which would overflow an int for the smallest angle.
    const long long degrees = angle;
    // Integer division drops the fraction towards zero, so negative angles add 89 first to round
    // down: -1 gives -(90 / 90) = -1 and -90 gives -(179 / 90) = -1, while 89 gives 0.
    const long long turns = degrees >= 0 ? degrees / 90 : -((-degrees + 89) / 90);
    // `%` keeps the sign of its left side, hence the added 4: -1 turns become 3, and 5 turns (450
    // degrees) become 1.
    return int(((turns % 4) + 4) % 4);
}

SourceController::SourceController()
    : video(std::make_unique<VideoSourceController>())
    , audio(std::make_unique<AudioSourceController>())
{ }

SourceController::~SourceController()
{
    // Fixes the order as video, then audio; left to the members' own destruction, it would be the
    // reverse.
    video.reset();
    audio.reset();
}

// Video

SourceController::VideoSourceController::VideoSourceController()
    : Message::Details::Agent("VideoSourceController", true)
{ }

// Sizing goes first because it allows for the turn that `applyEffects` adds, and because effects
// then run on the smaller picture. `settings` matters only to the first stage and `duration` only
// to the last.
SourceController::VideoSourceController::StreamPtr SourceController::VideoSourceController::buildStream(
    const Media::Source<Media::Video>* source, const Korrin::Proc::SettingsResizer& settings, const StreamPtr& stream,
    long long duration)
{
    const StreamPtr prepared = prepareStream(source, settings, stream);
    const StreamPtr effected = applyEffects(source, prepared);
    return resizeStream(source, effected, duration);
}

SourceController::VideoSourceController::StreamPtr SourceController::VideoSourceController::prepareStream(
    const Media::Source<Media::Video>* source, const Korrin::Proc::SettingsResizer& settings, const StreamPtr& stream)
{
    const boost::intrusive_ptr<IFormatCodecVideo> format = stream->GetFormatCodec();
    const Korrin::Conf::FrameInfo frame = format ? format->GetFrameInfo() : Korrin::Conf::FrameInfo();
    const bool still = format && format->GetProperty()[IFormatCodecVideo::TAG_IMAGE_FLAG].GetBool();
    // A copy, since the fields changed below belong to the requester's settings.
    Korrin::Proc::SettingsResizer resize = settings;
    const uint32_t sourceArea = uint32_t(frame.width) * uint32_t(frame.height);
    const uint32_t outputArea = uint32_t(resize.outputWidth) * uint32_t(resize.outputHeight);
    // Only a smaller output area is worth a resize: 1280x720 (921'600 pixels) from 1920x1080
    // (2'073'600) is resized, while an equal or larger output returns the stream as it came. A
    // still is resized in either case.
    if (!(outputArea < sourceArea || still))
        return stream;
    if (quarterTurns(source->angle) % 2 != 0) {
        // Resized to the turned shape: the turn brings it back to the output's.
        std::swap(resize.outputWidth, resize.outputHeight);
        // The aspect turns along with the size. For a 1280x720 output and an angle of 90, the
        // picture is scaled to 720x1280 and the turn makes it 1280x720; a half turn keeps the
        // shape and needs no swap.
        std::swap(resize.aspectNum, resize.aspectDen);
        resize.resizeKind = Korrin::Proc::SettingsResizer::KIND_SCALE;
    }
    if (still)
        resize.qualityHint = Korrin::Proc::SettingsResizer::QUALITY_STILL;
    return filters()->CreateVideoFilter(stream, resize, ImplNames::DEFAULT);
}

// The turn is the first link of the chain, so the source's effects work on the turned picture.
SourceController::VideoSourceController::StreamPtr SourceController::VideoSourceController::applyEffects(
    const Media::Source<Media::Video>* source, const StreamPtr& stream)
{
    boost::intrusive_ptr<Korrin::Proc::IEffectChainVideo> chain;
    if (const int turns = quarterTurns(source->angle)) {
        chain = Medium<Korrin::Proc::IStreamVideo>::chain(stream);
        Korrin::Proc::SettingsEffectTranspose transpose;
        // The quarter turns add up in one settings object, so 270 degrees costs one transpose
        // effect, not three.
        for (int turn = 0; turn < turns; ++turn)
            transpose.AddAngle90();
        boost::intrusive_ptr<Korrin::Proc::IOneInputEffectVideo> effect
            = effectFactory()->CreateVideoEffect(Korrin::Proc::SettingsEffectTranspose::CLASS_ID, ImplNames::DEFAULT);
        effect->Initialize(transpose);
        chain->AddEffect(effect);
    }
    addEffects(source, stream, chain);
    // No chain means neither a turn nor a usable effect, and the stream passes through untouched.
    return chain ? StreamPtr(chain) : stream;
}

SourceController::VideoSourceController::StreamPtr SourceController::VideoSourceController::resizeStream(
    const Media::Source<Media::Video>* source, const StreamPtr& stream, long long duration)
{
    // A still has no interval to cut: `from` and `to` are not read, and `duration` is passed on as
    // it is, even when 0.
    if (isStill(*stream)) {
        const StreamPtr stretched = Korrin::Proc::FrameStretch::Create(stream, duration);
        const Korrin::Proc::SettingsFilterFrameRate rate(StillFrameRate, 1);
        return filters()->CreateVideoFilter(stretched, rate, ImplNames::DEFAULT);
    }
    const long long span = source->to - source->from;
    StreamPtr current = stream;
    if (differs(current->GetDuration(), span))
        current = cut(current, filters()->CreateTimeMapVideo(ImplNames::DEFAULT), source->from, source->to);
    // A `duration` of 0 keeps the source's own speed, which also protects the division below.
    if (duration != 0 && differs(duration, span)) {
        Korrin::Proc::SettingsFilterSpeedUp speed;
        // Taken after the cut, so the ratio is that of the interval: 10'000'000 µs into 5'000'000
        // gives 2.0, and 4'000'000 into 8'000'000 gives 0.5.
        speed.SetSpeedUp(double(current->GetDuration()) / double(duration));
        current = filters()->CreateVideoFilter(current, speed, ImplNames::DEFAULT);
    }
    return current;
}

// Leaves out `resizeStream`, so neither the interval nor the speed affects which frame is read.
// Returns null when there is no frame or no resizer; otherwise the caller owns the picture.
Types::Image* SourceController::VideoSourceController::generatePreview(
    const Media::Source<Media::Video>* source, const Korrin::Proc::SettingsResizer& settings, const StreamPtr& stream)
{
    const StreamPtr prepared = applyEffects(source, prepareStream(source, settings, stream));
    boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame = prepared->Read();
    // Done before the null check, so the stream lets go of its data whether or not a frame came
    // out.
    prepared->ReleaseInternalData();
    if (!frame)
        return nullptr;
    // The cast gives null both when the factory returns nothing and when the effect lacks this
    // interface, so one check covers both.
    const auto resizer = boost::dynamic_pointer_cast<Korrin::Proc::IResizeComplex>(
        effectFactory()->CreateVideoEffect(Korrin::Proc::IResizeComplex::EXTENDED_CLASS_ID, ImplNames::DEFAULT));
    if (!resizer) {
        LOG(WARNING) << "No complex resizer: the source " << static_cast<const void*>(source) << " has no thumbnail";
        return nullptr;
    }
    resizer->Initialize(settings);
    resizer->SetOutputPixelFormat(2); // packed 24-bit RGB
    resizer->Process(frame);
    // `QImage` only wraps the frame's memory, so `frame` must outlive it. The line size is passed
    // because Qt would otherwise assume rows padded to 32 bits.
    const QImage picture(frame->GetData(0), int(frame->GetWidth()), int(frame->GetHeight()), frame->GetLineSize(0),
        QImage::Format_RGB888);
    // The pixmap holds its own pixels, so the picture no longer depends on `frame` after the
    // return.
    return new Types::Image(QPixmap::fromImage(picture));
}

// Audio

SourceController::AudioSourceController::AudioSourceController()
    : Message::Details::Agent("AudioSourceController", true)
{ }

// Unlike video, effects come last, so they work on the sound after its cut and speed change. The
// sample description is not used.
SourceController::AudioSourceController::StreamPtr SourceController::AudioSourceController::buildStream(
    const Media::Source<Media::Audio>* source, const Korrin::Conf::SampleInfo&, const StreamPtr& stream,
    long long duration)
{
    StreamPtr current = stream;
    if (source->volume != 100) {
        Korrin::Proc::SettingsFilterAudioVolume volume;
        // The volume is a percentage: 50 becomes 0.5. A volume of 100 adds no filter, whereas 0
        // adds one with factor 0.
        volume.SetVolume(source->volume / 100.0);
        current = filters()->CreateAudioFilter(current, volume, ImplNames::DEFAULT);
    }
    const long long span = source->to - source->from;
    if (differs(stream->GetDuration(), span))
        current = cut(current, filters()->CreateTimeMapAudio(ImplNames::DEFAULT), source->from, source->to);
    if (duration != 0 && differs(duration, span)) {
        Korrin::Proc::SettingsFilterSpeedUp speed;
        // The same ratio as for video, with `current` measured after the cut: 3'000'000 µs into
        // 2'000'000 gives 1.5.
        speed.SetSpeedUp(double(current->GetDuration()) / double(duration));
        current = filters()->CreateAudioFilter(current, speed, ImplNames::DEFAULT);
    }
    return applyEffects(source, current);
}

// There is no turn here, so the chain starts empty and exists only if an effect was added.
SourceController::AudioSourceController::StreamPtr SourceController::AudioSourceController::applyEffects(
    const Media::Source<Media::Audio>* source, const StreamPtr& stream)
{
    boost::intrusive_ptr<Korrin::Proc::IEffectChainAudio> chain;
    addEffects(source, stream, chain);
    return chain ? StreamPtr(chain) : stream;
}

Types::Image* SourceController::AudioSourceController::generatePreview(
    const Media::Source<Media::Audio>*, const Korrin::Conf::SampleInfo&, const StreamPtr&)
{
    // The request is still answered: `notify` publishes the null picture.
    return nullptr;
}

} // namespace Media

#include "moc_SourceController.cpp"
