// The video smart map: composes its placements into BGRA frames of the output size; with the decoded pass-through on,
// a frame that needs no composing keeps the placed stream's own pixel format.
#include "Composition.h"
#include "FrameClock.h"
#include "SmartMap.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/FilterException.h"

#include <algorithm>

namespace Korrin {
namespace Proc {

namespace {

// Whether the stream is a still picture, by its format's flag.
bool IsStill(IStreamVideo& stream)
{
    const boost::intrusive_ptr<Conf::IFormatCodecVideo> format = stream.GetFormatCodec();
    if (!format)
        return false;
    const Core::Property& flag
        = static_cast<const Conf::IFormatCodecVideo&>(*format).GetProperty()[Conf::IFormatCodecVideo::TAG_IMAGE_FLAG];
    return flag.GetType() == Core::Property::TypeBool && flag.GetBool();
}

// A placement read forward further than this is sought instead.
constexpr avTime kReadAheadLimit = 2000000;
// A placement that starts within this much after the time read is opened ahead.
constexpr avTime kOpenAhead = 1500000;

// The reading state of one placement: the frame covering the last time asked for, the frame after it (which tells
// where the first one ends), and the first one fitted to the output (made only when it is shown fitted).
class VideoCursor
{
public:
    struct Picture
    {
        boost::intrusive_ptr<IDataVideo> frame; // null when the stream has nothing
        avTime end = 0; // where the frame ends, in the stream's time
    };

    void Invalidate() { m_positioned = false; }

    void Configure(const SettingsResizer& settings)
    {
        m_fitter.Configure(settings);
        m_fitted = nullptr;
    }

    // The frame covering the stream's time `local`, fitted to the output; with `asDecoded`, the stream's own frame
    // where fitting would only convert its pixel format. After a seek the frame at hand is kept when it covers the
    // time, as the stream reads on after it: playing from the picture on show seeks nothing. The first read always
    // seeks: a stream built anew over a decoded stream that an earlier composition read (a speed, a shrinking, a
    // frame rate) says it stands at 0 wherever its input stands, usually at its end.
    Picture At(IStreamVideo& stream, avTime local, avTime duration, bool asDecoded = false)
    {
        if (!m_positioned && m_current && m_next && m_current->GetTime() <= local && local < m_next->GetTime())
            m_positioned = true;
        const bool behind = m_current && local < m_current->GetTime();
        const bool farAhead = m_next && m_next->GetTime() <= local && local - m_next->GetTime() > kReadAheadLimit;
        if (!m_positioned || behind || farAhead) {
            // A seek or read that throws leaves the cursor to seek again.
            m_positioned = false;
            m_current = m_next = m_fitted = nullptr;
            if (!m_sought || local != stream.GetPosition()) {
                stream.RequestSeek(local, nullptr);
                stream.DoSeek();
                m_sought = true;
            }
            m_current = stream.Read();
            m_next = m_current ? stream.Read() : nullptr;
            m_positioned = true;
        }
        while (m_next && m_next->GetTime() <= local) {
            m_current = m_next;
            m_fitted = nullptr;
            m_next = stream.Read();
        }
        if (!m_current)
            return Picture {};
        avTime end = m_next ? m_next->GetTime() : duration;
        if (end <= local)
            end = std::max(duration, local + 1); // the stream ended early: its last frame stays
        if (asDecoded && m_fitter.OnlyConverts(*m_current))
            return Picture { m_current, end };
        if (!m_fitted)
            m_fitted = m_fitter.Keeps(*m_current) ? m_current : m_fitter.Resize(*m_current);
        return Picture { m_fitted, end };
    }

private:
    PictureResizer m_fitter;
    bool m_positioned = false;
    bool m_sought = false; // the stream was sought once: its position is where this cursor left it
    boost::intrusive_ptr<IDataVideo> m_current;
    boost::intrusive_ptr<IDataVideo> m_next;
    boost::intrusive_ptr<IDataVideo> m_fitted;
};

class SmartMapVideo final
    : public SmartMap<ISmartMapVideo, IStreamVideo, IMappedStreamVideo, ITransitionEffectVideo, VideoCursor>
{
public:
    SmartMapVideo() { m_format->GetProperty().SetChildT(Conf::IFormatCodec::TAG_CODEC_ID, std::string("rawvideo")); }

    boost::intrusive_ptr<IMappedEffect> AddEffect(
        boost::intrusive_ptr<ITransitionEffectVideo> effect, avTime start, avTime end) override
    {
        if (!effect)
            throw std::invalid_argument("Smart map: null effect");
        return PlaceSpan(std::move(effect), start, end);
    }

    void SetOutputSettings(const SettingsResizer& settings) override
    {
        std::lock_guard<StreamGate> lock(m_mutex);
        m_settings = settings;
        m_settingsGiven = true;
        m_fitting = SettingsResizer {}; // made again at the next read
    }

    void SetOutputFrameRate(long long num, long long den) override
    {
        const Core::Ratio rate { num, den };
        std::lock_guard<StreamGate> lock(m_mutex);
        if (num == 0 && den == 0) {
            m_atRate = false;
            return;
        }
        m_clock.SetRate(rate);
        m_atRate = true;
        m_format->SetFrameRate(num, den);
    }

    void SetDecodedPassThrough(bool on) override
    {
        std::lock_guard<StreamGate> lock(m_mutex);
        m_passThrough = on;
    }

    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }

    boost::intrusive_ptr<Conf::IFormatCodecVideo> GetFormatCodec() const override
    {
        std::lock_guard<StreamGate> lock(m_mutex);
        const Conf::FrameInfo frame = OutputFrame();
        m_format->InitByFrameAspect(frame.width, frame.height, frame.aspectX, frame.aspectY);
        return m_format;
    }

    boost::intrusive_ptr<IDataVideo> Read() override
    {
        std::lock_guard<StreamGate> lock(m_mutex);
        const avTime duration = Duration();
        const avTime time = m_atRate ? m_clock.SlotTime(m_clock.SlotAt(m_position)) : m_position;
        if (m_terminated || time >= duration)
            return nullptr;
        PrepareFitting();
        avTime end = m_atRate ? std::min(m_clock.SlotTime(m_clock.SlotAt(time) + 1), duration) : NextChange(time);
        const boost::intrusive_ptr<IDataVideo> frame = Composing([&] { return Compose(time, end); });
        frame->SetTime(time);
        frame->SetLength(end - time);
        m_position = end;
        LetGoBehind(time);
        if (m_readOn)
            OpenUpcoming(time);
        m_readOn = true;
        return frame;
    }

private:
    // The frame at the time, and in `end`, without an output rate, where it ends.
    boost::intrusive_ptr<IDataVideo> Compose(avTime time, avTime& end)
    {
        const std::vector<Placement*> covering = Covering(time);
        const Span* span = SpanAt(time);
        if (span && covering.size() >= 2) {
            const VideoCursor::Picture from = PictureOf(*covering[covering.size() - 2], time, end);
            const VideoCursor::Picture to = PictureOf(*covering.back(), time, end);
            if (from.frame && to.frame) {
                const double progress = static_cast<double>(time - span->start) / (span->end - span->start);
                const boost::intrusive_ptr<IDataVideo> rendered
                    = span->effect->Render(*from.frame, *to.frame, progress);
                if (!rendered)
                    KORRIN_THROW_FILTER("A transition effect gave no picture", ERROR_OTHER);
                return DataFF::ShareVideo(*rendered);
            }
            const boost::intrusive_ptr<IDataVideo>& either = to.frame ? to.frame : from.frame;
            return either ? DataFF::ShareVideo(*either) : Black();
        }
        if (covering.empty())
            return Black();
        const VideoCursor::Picture top = PictureOf(*covering.back(), time, end, m_passThrough);
        return top.frame ? DataFF::ShareVideo(*top.frame) : Black();
    }

    VideoCursor& CursorOf(Placement& placement)
    {
        Settle(placement);
        Reading(placement);
        if (!placement.cursor) {
            placement.cursor = std::make_unique<VideoCursor>();
            placement.cursor->Configure(m_fitting);
        }
        return *placement.cursor;
    }

    VideoCursor::Picture PictureOf(Placement& placement, avTime time, avTime& end, bool asDecoded = false)
    {
        CursorOf(placement);
        VideoCursor::Picture picture
            = placement.cursor->At(*placement.stream, time - placement.position, placement.duration, asDecoded);
        if (picture.frame && !m_atRate)
            end = std::min(end, placement.position + picture.end);
        return picture;
    }

    // While the map is read on from frame to frame, the clips that start soon decode their first frames meanwhile:
    // opening a decoder and filling its threads' pipeline takes a good part of a second for a large picture, which the
    // reading would otherwise wait for where the clip starts, in the middle of playing. A single frame read after a
    // seek (a snapshot) opens nothing. Nor does a still picture: it has no pipeline to fill, and the stream of a still
    // gives its one frame once, so a frame taken ahead is not always there again when the reading comes to it.
    void OpenUpcoming(avTime time)
    {
        const auto moving = [](Placement& placement) { return !IsStill(*placement.stream); };
        OpenAhead(time, kOpenAhead, moving, [this](Placement& placement) {
            VideoCursor* cursor = &CursorOf(placement);
            const boost::intrusive_ptr<IStreamVideo> stream = placement.stream;
            const avTime duration = placement.duration;
            return [cursor, stream, duration] { cursor->At(*stream, 0, duration); };
        });
    }

    // The size and pixel aspect of the output: the settings' target (resize kind 4), else the first placed stream's.
    Conf::FrameInfo OutputFrame() const
    {
        if (m_settingsGiven && m_settings.resizeKind == SettingsResizer::KIND_SCALE && m_settings.outputWidth > 0
            && m_settings.outputHeight > 0)
            return m_settings.GetOutputFrameSize(Conf::FrameInfo {});
        if (const Placement* first = FirstPlaced())
            if (const auto format = first->stream->GetFormatCodec()) {
                const Conf::FrameInfo frame = format->GetFrameInfo();
                if (frame.width > 0 && frame.height > 0)
                    return frame;
            }
        return Conf::FrameInfo { 0, 0, 1, 1 }; // unknown: frames keep their own size
    }

    // Fits every placement's frames to the output frame by the settings' method (letterbox without settings).
    void PrepareFitting()
    {
        const Conf::FrameInfo frame = OutputFrame();
        SettingsResizer fitting;
        fitting.resizeKind = SettingsResizer::KIND_SCALE;
        fitting.resizeMethod = m_settingsGiven && m_settings.resizeKind == SettingsResizer::KIND_SCALE
            ? m_settings.resizeMethod
            : SettingsResizer::METHOD_LETTERBOX;
        if (fitting.resizeMethod == SettingsResizer::METHOD_FIT
            || fitting.resizeMethod == SettingsResizer::METHOD_FIT_SHRINK)
            fitting.resizeMethod = SettingsResizer::METHOD_LETTERBOX; // every frame has the output size
        fitting.outputWidth = static_cast<int32_t>(frame.width);
        fitting.outputHeight = static_cast<int32_t>(frame.height);
        fitting.aspectNum = static_cast<int32_t>(frame.aspectX);
        fitting.aspectDen = static_cast<int32_t>(frame.aspectY);
        fitting.qualityHint = m_settingsGiven ? m_settings.qualityHint : SettingsResizer::QUALITY_MOVING;
        if (fitting.resizeMethod == m_fitting.resizeMethod && fitting.outputWidth == m_fitting.outputWidth
            && fitting.outputHeight == m_fitting.outputHeight && fitting.aspectNum == m_fitting.aspectNum
            && fitting.aspectDen == m_fitting.aspectDen && fitting.qualityHint == m_fitting.qualityHint
            && m_fitting.resizeKind == SettingsResizer::KIND_SCALE)
            return;
        m_fitting = fitting;
        for (const auto& placement : m_placements) {
            Settle(*placement);
            if (placement->cursor)
                placement->cursor->Configure(m_fitting);
        }
        m_black = nullptr;
    }

    // A black frame of the output size, shared by every black frame of this size.
    boost::intrusive_ptr<IDataVideo> Black()
    {
        if (!m_black) {
            const int width = std::max(1, m_fitting.outputWidth);
            const int height = std::max(1, m_fitting.outputHeight);
            m_black
                = DataVideoFF::Create(Conf::PIXEL_FORMAT_BGRA, width, height, m_fitting.aspectNum, m_fitting.aspectDen);
            m_black->Fill(static_cast<uint32_t>(height), 0, 0, 0, ColorRGB {});
        }
        return DataFF::ShareVideo(*m_black);
    }

    bool SeekTo(avTime target) override
    {
        InvalidateCursors();
        m_readOn = false;
        return target < Duration();
    }

    SettingsResizer m_settings;
    bool m_settingsGiven = false;
    SettingsResizer m_fitting; // how frames are fitted; resize kind 0 until the first read
    boost::intrusive_ptr<IDataVideo> m_black;
    FrameClock m_clock;
    bool m_atRate = false;
    bool m_readOn = false; // a frame was read since the last seek
    bool m_passThrough = false; // frames that need no composing keep their decoded format
    const boost::intrusive_ptr<Conf::IFormatCodecVideo> m_format = Conf::IFormatCodecVideo::Create();
};

} // namespace

boost::intrusive_ptr<ISmartMapVideo> NewSmartMapVideo()
{
    return new SmartMapVideo;
}

} // namespace Proc
} // namespace Korrin
