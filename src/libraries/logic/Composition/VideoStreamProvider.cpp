/*
 * Builds the video side of a composition's playback engine and makes still pictures from it.
 * Sources are resized to the composition's size, gaps on a level are filled with empty streams,
 * overlaps get a transition effect, and titles are drawn by an overlay rebuilt from the current
 * presets. Thumbnails come from a store shared between ranges or from a generator. A snapshot
 * borrows the running engine: it waits for a pending rebuild, locks, seeks, reads one frame and
 * seeks back. Range times are in milliseconds and are multiplied by 1000 before they reach the
 * streams and the map.
 */
#include "logic/Composition/Controller.h"
#include "logic/Composition/GraphicsSceneOverlay.h"
#include "logic/Composition/TransitionSettingsRequester.h"
#include "logic/Overlay/TitleOverlayProvider.h"

#include "Connection/View.h"
#include "Types/Image.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/Proc/Settings.h"
#include "Korrin/Proc/SettingsComposition.h"
#include "Korrin/Util/ScopedFunctionCall.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPointer>
#include <QTimeLine>
#include <QTimer>

#include <boost/exception/diagnostic_information.hpp>

#include <glog/logging.h>

#include <algorithm>
#include <climits>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace Composition {

namespace {

// A set, so a level used by several slaves is handled once, in ascending order. Slaves without a
// range have no level and are skipped. fillHoles() and fillTransitions() both walk this result.
std::set<int> levelsOf(const Composition::EngineVideo& engine)
{
    std::set<int> levels;
    for (const auto& slave : engine.slaves) {
        if (slave.range)
            levels.insert(slave.range->level);
    }
    return levels;
}

// The effect that renders the transition over the span, or null when the transition maps to no record (an id
// without a kind, or of another kind) or the library has no renderer for the record.
boost::intrusive_ptr<Korrin::Proc::ITransitionEffectVideo> transitionEffect(
    Composition::EngineVideo& engine, const Transition::Object* transition)
{
    // Must stay alive until SetSettings() below has run, because the settings record is deleted
    // with the requester.
    const Transition::SettingsRequester requester(transition);
    if (!requester.settings)
        return nullptr;
    // The cast gives null both when no effect was created and when the effect is not a video
    // transition, so one check below covers both cases.
    const boost::intrusive_ptr<Korrin::Proc::ITransitionEffectVideo> effect(
        dynamic_cast<Korrin::Proc::ITransitionEffectVideo*>(
            engine.createTransitionEffect(requester.settings->GetClassId()).get()));
    if (!effect)
        return nullptr;
    effect->SetProgressFunction(Korrin::Proc::TimeToProgress(&Korrin::Proc::TimeToProgress::Linear));
    effect->SetSettings(*requester.settings); // the effect keeps a copy; the record goes with the requester
    return effect;
}

// The processing library's resize numbers: a scaling resize, and its quality hints for moving and still pictures.
constexpr int ScalingResize = Korrin::Proc::SettingsResizer::KIND_SCALE;
// 114 by 64 is about 1.78 to 1, close to 16:9, so a widescreen picture nearly fills the thumbnail
// and other shapes are letterboxed.
constexpr int ThumbnailWidth = 114;
constexpr int ThumbnailHeight = 64;

// Maps the mode number stored in the video record: 1 stretches, 2 crops, and every other value,
// unknown ones included, falls back to letterbox.
int resizeMethodOf(int resizeMode)
{
    switch (resizeMode) {
    case 1:
        return Korrin::Proc::SettingsResizer::METHOD_STRETCH;
    case 2:
        return Korrin::Proc::SettingsResizer::METHOD_CROP;
    default:
        return Korrin::Proc::SettingsResizer::METHOD_LETTERBOX;
    }
}

// Limits instead of wrapping: 3,000,000,000 becomes 2,147,483,647, whereas a bare cast could turn
// a late time into a negative one.
int clampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// A title of the overlay: its preset over its range, in ms, and where it stacks: by layer, then by row.
struct TitleSpan
{
    const Overlay::Preset* preset;
    int from;
    int to;
    int level;
    int row;
};

// The order titles are drawn in, each over those before it: by layer and row, the highest on top; titles on one row
// never overlap, and their start keeps the order total. Nothing of where the records were allocated enters it, so the
// same timeline always draws the same.
bool drawnBefore(const TitleSpan& a, const TitleSpan& b)
{
    // The tuple compares left to right, so the layer outweighs the row: a title on level 0, row 5
    // is drawn before one on level 1, row 0 and ends up beneath it.
    return std::make_tuple(a.level, a.row, a.from, a.to) < std::make_tuple(b.level, b.row, b.from, b.to);
}

// Hands the thumbnail to the range's picture relation and takes it back at once: the clip copies it meanwhile.
class PreviewAdder : public Connection::View<Composition::Range, Types::Image>
{
public:
    // The work is done in the constructor, so a local object is enough. The picture has to stay
    // valid only until the constructor returns.
    PreviewAdder(const Composition::Range* range, const Types::Image* picture)
        : Message::Details::Agent("PreviewAdder", true)
    {
        addConnection(range, picture);
        removeConnection(range, picture);
    }
};

// The composed frame as a new 24-bit RGB picture: brought into memory, converted, copied into a pixmap.
Types::Image* pictureOf(boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame)
{
    using namespace Korrin::Proc;
    const boost::intrusive_ptr<IEffectFactory> effects = Korrin::Core::CoreManager::Instance()->GetEffectFactory();
    const boost::intrusive_ptr<IOneInputEffectVideo> downloader = boost::dynamic_pointer_cast<IOneInputEffectVideo>(
        effects->CreateEffect(SettingsFrameDownloader::CLASS_ID, ImplNames::DEFAULT));
    const boost::intrusive_ptr<IOneInputEffectVideo> converter = boost::dynamic_pointer_cast<IOneInputEffectVideo>(
        effects->CreateEffect(IColorSpaceConverter::CLASS_ID, ImplNames::DEFAULT));
    if (!downloader || !converter)
        throw std::logic_error("No frame downloader or colour space converter");
    SettingsFrameDownloader settings;
    settings.mode = 0;
    downloader->Initialize(settings);
    converter->Initialize(IColorSpaceConverter::MakeSettings({ Korrin::Conf::PIXEL_FORMAT_RGB24 }));
    // The download comes first because the converter and the QImage below work on the frame it
    // leaves in memory. Both steps update the same variable.
    downloader->Process(frame);
    converter->Process(frame);
    // This QImage does not own the pixels, it only points into the frame. The line size is passed
    // because rows may be padded: 101 RGB pixels take 303 bytes, but a row can occupy more.
    const QImage wrapped(frame->GetData(0), static_cast<int>(frame->GetWidth()), static_cast<int>(frame->GetHeight()),
        frame->GetLineSize(0), QImage::Format_RGB888);
    // The pixmap has its own pixels, so the picture outlives the frame. Nothing here keeps the new
    // object; it passes to the caller. QPixmap ties this function to the GUI thread.
    return new Types::Image(QPixmap::fromImage(wrapped));
}

} // namespace

Controller::VideoStreamProvider::VideoStreamProvider(const Message::Details::Agent& agent)
    : Message::Details::Agent(agent.agentName(), false)
    , StreamProvider(agent)
{ }

Controller::VideoStreamProvider::~VideoStreamProvider() = default;

// Stored pictures are filed under preview stream, angle and resize settings, so they are dropped
// together with the sources they were made from.
void Controller::VideoStreamProvider::sourcesGone()
{
    thumbnails.clear();
}

// Counterpart of the show() calls in generatePreview(), which tie a range to a shared picture.
void Controller::VideoStreamProvider::previewDropped(const Composition::Range* range)
{
    thumbnails.hide(range);
}

// Used in two ways: fillSettings() calls it for the map's output, and prepareStream() passes the
// function itself on, so sources and output are sized by the same rule.
Korrin::Proc::SettingsResizer Controller::VideoStreamProvider::outputResizeSettings(const Media::Video& video)
{
    Korrin::Proc::SettingsResizer settings;
    settings.outputWidth = video.width;
    settings.outputHeight = video.height;
    settings.aspectNum = 1;
    settings.aspectDen = 1;
    settings.resizeMethod = resizeMethodOf(video.resizeMode);
    settings.resizeKind = ScalingResize;
    settings.qualityHint = Korrin::Proc::SettingsResizer::QUALITY_MOVING;
    return settings;
}

// The object is static so that the returned reference stays valid after the call. Each call writes
// the same constants, so a picture stored under these settings is found again under them.
const Korrin::Proc::SettingsResizer& Controller::VideoStreamProvider::previewResizeSettings() const
{
    static Korrin::Proc::SettingsResizer settings;
    settings.outputWidth = ThumbnailWidth;
    settings.outputHeight = ThumbnailHeight;
    settings.aspectNum = 1;
    settings.aspectDen = 1;
    settings.resizeMethod = Korrin::Proc::SettingsResizer::METHOD_LETTERBOX;
    settings.resizeKind = ScalingResize;
    settings.qualityHint = Korrin::Proc::SettingsResizer::QUALITY_STILL;
    return settings;
}

boost::intrusive_ptr<Korrin::Proc::IStreamVideo> Controller::VideoStreamProvider::prepareStream(
    const SlaveType& slave, Composition::EngineVideo* engine)
{
    return buildSourceStream(slave, engine, &outputResizeSettings);
}

// Returns true only when this call handed a picture to the range. After a missing source, an
// unanswered request or an exception the range is not marked as previewed, so a later call tries
// again.
bool Controller::VideoStreamProvider::generatePreview(const SlaveType& slave, Composition::EngineVideo*)
{
    if (previewed.count(slave.range) != 0)
        return false;
    const auto source = sourceOf.find(slave.range);
    if (source == sourceOf.end() || !source->second)
        return false;
    try {
        const Korrin::Proc::SettingsResizer& settings = previewResizeSettings();
        const Media::Source<Media::Video>& material = *source->second;
        // Effects are not part of what makes two pictures the same: a clip with effects has its own.
        const bool shared = material.effects.empty();
        // Two ranges cut from one source share the preview stream and angle: the first makes and
        // stores the picture, the second finds it here and skips the generator. A clip with
        // effects never looks in the store.
        if (const Types::Image* made
            = shared ? thumbnails.find(slave.stream->preview, material.angle, settings) : nullptr) {
            thumbnails.show(slave.range, slave.stream->preview, material.angle, settings);
            const PreviewAdder adder(slave.range, made);
            previewed.insert(slave.range);
            return true;
        }
        const Media::PreviewGenerator<Media::Video, Korrin::Proc::IStreamVideo, Korrin::Proc::SettingsResizer>
            generator(&material, slave.stream->preview, settings);
        if (!generator.image())
            return false; // nobody answered: the relation gets no empty picture
        // An unshared picture still belongs to the generator. The generator is declared before the
        // adder and so outlives it, which keeps the pointer valid during the hand-over.
        const Types::Image* picture = shared
            ? thumbnails.keep(slave.stream->preview, material.angle, settings, *generator.image())
            : generator.image();
        if (shared)
            thumbnails.show(slave.range, slave.stream->preview, material.angle, settings);
        const PreviewAdder adder(slave.range, picture);
        // Marked only after the hand-over, so an exception on the way leaves the range open for
        // another attempt.
        previewed.insert(slave.range);
        return true;
    } catch (const std::exception& error) {
        LOG(ERROR) << "Error while preview generating. Details:" << boost::diagnostic_information(error);
        return false;
    }
}

// Without a source video the map keeps its present settings. The overlay is refreshed last because
// its scene takes its size from the same video.
void Controller::VideoStreamProvider::fillSettings(Composition::EngineVideo* engine)
{
    const Media::Video* video = engine->stream->source;
    if (!video)
        return;
    engine->map->SetOutputSettings(outputResizeSettings(*video));
    // Both parts of the rate must be positive. A rate such as 25/0 is passed on as 0/0 rather than
    // as a fraction with a zero denominator.
    if (video->frameRateN > 0 && video->frameRateD > 0)
        engine->map->SetOutputFrameRate(video->frameRateN, video->frameRateD);
    else
        engine->map->SetOutputFrameRate(0, 0);
    updateOverlay(engine, {});
}

// Replaces the whole overlay instead of changing single titles. Presets in leftOut are not drawn,
// which lets createSnapshot() take a picture without one title.
void Controller::VideoStreamProvider::updateOverlay(
    Composition::EngineVideo* engine, QSet<const Overlay::Preset*> leftOut)
{
    if (!engine->overlay || !engine->stream->source || !engine->composition)
        return;
    const int width = engine->stream->source->width;
    const int height = engine->stream->source->height;
    const Composition::Range* whole = engine->composition->range;
    // Kept at 1 or more, since QTimeLine accepts only a duration above zero; an empty or missing
    // range would give 0.
    const long long length = whole ? std::max(1LL, whole->to - whole->from) : 1;
    // The time line counts ms; its frames follow the same clock as far as 32 bits reach.
    const long long frames = length * 1000 <= INT_MAX ? length * 1000 : length;
    const int duration = clampToInt(frames);
    std::vector<TitleSpan> titles;
    for (const auto& [range, preset] : presetOf) {
        // presetOf holds titles of other compositions too, so the parent check picks those
        // belonging to this engine.
        if (!range || range->parent != engine->composition || !preset || leftOut.contains(preset))
            continue;
        titles.push_back({ preset, clampToInt(range->from), clampToInt(range->to), range->level, range->row });
    }
    std::stable_sort(titles.begin(), titles.end(), drawnBefore);
    // The lambda holds its own copies of the numbers and the title list and does not depend on
    // this call's locals. The presets are still referred to by pointer.
    engine->overlay->Configure([width, height, duration, titles](Korrin::Proc::GraphicsSceneRenderer* renderer) {
        // Scene and time line get the renderer as parent, so Qt deletes them with it.
        auto* scene = new QGraphicsScene(renderer);
        scene->setSceneRect(0, 0, width, height);
        auto* timeline = new QTimeLine(duration, renderer);
        // A frame range as long as the duration plus a linear curve makes the frame number equal
        // the time line's position: position 1500 is frame 1500. Qt's default curve eases in and
        // out and would shift titles in time.
        timeline->setFrameRange(0, duration);
        timeline->setEasingCurve(QEasingCurve::Linear);
        const TitleOverlayProvider& provider = TitleOverlayProvider::instance();
        for (const TitleSpan& title : titles) {
            // Caught per title, so one that cannot be drawn is logged and the rest still appear.
            try {
                provider.createOverlayPreset(*title.preset, title.from, title.to, timeline, scene);
            } catch (const std::exception& error) {
                LOG(ERROR) << "Error while drawing a title. Details:" << boost::diagnostic_information(error);
            }
        }
        renderer->setScene(scene);
        renderer->setTimeline(timeline);
    });
}

// Returns a new picture of the composition at the given time in ms, without the given title if one
// is passed. Null means that no engine plays this video or that a step failed; failures are
// logged.
const Types::Image* Controller::VideoStreamProvider::createSnapshot(
    const Media::Video* video, long long time, const Overlay::Preset* preset)
{
    Composition::EngineVideo* engine = nullptr;
    for (const auto& entry : engines) {
        if (entry.second->composition && entry.second->composition->video == video) {
            engine = entry.second;
            break;
        }
    }
    if (!engine)
        return nullptr;
    try {
        // The wait runs an event loop, so another snapshot of the same engine can be requested
        // during it. That inner call finds the engine in `waiting`, skips the wait and fails
        // below, instead of running the same loop twice.
        if (engine->dirty && waiting.count(engine) == 0) {
            // The rebuild runs inside this loop; a rebuild that cannot finish ends the wait after a while.
            QTimer backstop;
            backstop.setSingleShot(true);
            QObject::connect(&backstop, &QTimer::timeout, [engine] { engine->readiness.quit(); });
            backstop.start(snapshotWaitMs);
            waiting.insert(engine);
            engine->readiness.exec();
            waiting.erase(engine);
            // Check this before touching the engine again. An engine found in `retired` was given
            // up during the wait, and this call has to delete it.
            if (retired.erase(engine) != 0) {
                delete engine;
                throw std::logic_error("The composition's stream went away while a snapshot waited for it");
            }
        }
        // Reached with a dirty engine when the backstop ended the wait or when another snapshot is
        // already waiting.
        if (engine->dirty || !engine->stream->isAvailable)
            throw std::logic_error("The composition's stream is not built");
        boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame;
        {
            // Held across seek, read and seek back, so playback does not see the borrowed
            // position. The seek guard is declared later and is therefore undone first, while the
            // lock is still held.
            const Korrin::Util::ScopedFunctionCall locked(
                [engine] { engine->lock(); }, [engine] { engine->unlock(); }, true);
            const boost::intrusive_ptr<Korrin::Proc::IStreamVideo> stream = engine->impl();
            const Korrin::Proc::avTime noted = engine->map->GetPosition();
            const Korrin::Util::ScopedFunctionCall seek(
                [&stream, time] {
                    // Milliseconds to microseconds: a time of 2500 seeks to 2,500,000. The noted
                    // position comes from the map already in stream units and is used as it is.
                    stream->RequestSeek(time * 1000, nullptr);
                    stream->DoSeek();
                },
                [&stream, noted] {
                    if (stream->GetPosition() != noted) {
                        stream->RequestSeek(noted, nullptr);
                        stream->DoSeek();
                    }
                },
                true);
            QSet<const Overlay::Preset*> leftOut;
            if (preset)
                leftOut.insert(preset);
            // The title is left out just for this read; the call after it puts the full set of
            // titles back.
            updateOverlay(engine, leftOut);
            frame = stream->Read();
            updateOverlay(engine, {});
        }
        if (!frame)
            throw std::logic_error("Can not read frame from engine's stream");
        // Done after the lock is released, so the download and conversion do not hold up the
        // engine.
        return pictureOf(frame);
    } catch (const std::exception& error) {
        LOG(ERROR) << "Erorr while getting snapshot: " << boost::diagnostic_information(error);
        return nullptr;
    }
}

void Controller::VideoStreamProvider::fillHoles(Composition::EngineVideo* engine)
{
    // Drops the handles of the previous build first, so the list describes the current holes only.
    engine->fillers.clear();
    for (const int level : levelsOf(*engine)) {
        // A hole from 2000 to 5000 ms gets an empty stream 3,000,000 long, placed at position
        // 2,000,000.
        for (const Composition::Range& hole : engine->findHoles(level)) {
            const boost::intrusive_ptr<Korrin::Proc::IMappedStreamVideo> handle
                = engine->level2map(level)->AddStream(engine->createEmptyStream((hole.to - hole.from) * 1000));
            handle->SetPosition(hole.from * 1000);
            engine->fillers.append(handle);
        }
    }
}

// Places an effect over each overlap that has a usable transition. For clips at 0 to 5000 and 4000
// to 9000 ms the span is 4000 to 5000, placed from 4,000,000 to 5,000,000.
void Controller::VideoStreamProvider::fillTransitions(Composition::EngineVideo* engine)
{
    engine->effects.clear();
    for (const int level : levelsOf(*engine)) {
        for (const auto& [span, earlier] : engine->findCollisions(level)) {
            // A transition is looked up by the earlier of the two overlapping ranges. One attached
            // to the later range alone does not count for this overlap.
            const auto attached = transitionOf.find(earlier);
            const boost::intrusive_ptr<Korrin::Proc::ITransitionEffectVideo> effect
                = attached == transitionOf.end() || !attached->second ? nullptr
                                                                      : transitionEffect(*engine, attached->second);
            if (!effect) {
                // The later source simply starts over the earlier one.
                LOG(ERROR) << "Ranges collition is not covered by transition";
                continue;
            }
            // A span that ends before it starts (a source shorter than its range) is not placed.
            if (const boost::intrusive_ptr<Korrin::Proc::IMappedEffect> handle
                = engine->level2map(level)->AddEffect(effect, span.from * 1000, span.to * 1000))
                engine->effects.append(handle);
        }
    }
}

} // namespace Composition
