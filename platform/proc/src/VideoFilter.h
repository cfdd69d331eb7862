// The video filter: normalises the frames of its input (increasing times, each frame lasting until the next one,
// palette pictures as BGRA) and, configured with a record, resizes them, plays them faster or slower, conforms them
// to a regular frame rate, or, as a frame uploader or downloader, passes them as they are.
#pragma once

#include "FrameClock.h"
#include "PictureResizer.h"

#include "Korrin/Proc/IFilter.h"
#include "Korrin/RefCountedObject.h"

#include <memory>
#include <mutex>

namespace Korrin {
namespace Proc {

class VideoFilter final : public RefCountedObject<IFilterVideo>
{
public:
    explicit VideoFilter(boost::intrusive_ptr<IStreamVideo> input);

    void SetSettings(const Settings& settings) override;

    void Initialize(const Core::Property& settings) override;
    Core::Property GetSettings() const override { return Core::Property(); }
    avTime GetDuration() const override;
    avTime GetPosition() override;
    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }
    void RequestSeek(avTime time, boost::intrusive_ptr<IStream> reference) override;
    void DoSeek() override;
    bool GetSeekResult() override;
    Core::Statistic GetStatistic() const override;
    void Terminate() override;
    bool IsTerminated() const override;
    void ReleaseInternalData() override;
    boost::intrusive_ptr<IDataVideo> Read() override;
    boost::intrusive_ptr<Conf::IFormatCodecVideo> GetFormatCodec() const override;

private:
    enum class Mode { Normalise, Resize, SpeedUp, FrameRate, PassThrough };

    void ConfigureResizer(const SettingsResizer& settings);
    void ConfigureSpeedUp(double factor);
    void ConfigureFrameRate(const Core::Ratio& rate);
    // The input's next frame with its time and length made regular, in a CPU format; null at the end.
    boost::intrusive_ptr<IDataVideo> NextNormalised();
    boost::intrusive_ptr<IDataVideo> NextAtFrameRate();
    avTime InputTime(avTime outputTime) const; // where the input is for a time of the output

    mutable std::recursive_mutex m_mutex;
    const boost::intrusive_ptr<IStreamVideo> m_input;
    boost::intrusive_ptr<Conf::IFormatCodecVideo> m_format;
    Mode m_mode = Mode::Normalise;
    std::unique_ptr<PictureResizer> m_resizer;
    PictureResizer m_paletteConverter; // palette pictures to BGRA
    double m_speed = 1.0;
    FrameClock m_clock; // the frame rate's times

    boost::intrusive_ptr<IDataVideo> m_next; // read ahead to know where the current frame ends
    // Internal data was released while frames were read ahead: the input goes back to m_resumeAt before the next read.
    bool m_resume = false;
    avTime m_resumeAt = 0;
    avTime m_lastEnd = 0;
    bool m_started = false; // a frame was delivered since the start or the last seek
    // The frame rate: the input frame covering the last slot, the one after it, and the next slot.
    boost::intrusive_ptr<IDataVideo> m_covering;
    boost::intrusive_ptr<IDataVideo> m_following;
    long long m_slot = 0;

    avTime m_position = 0;
    avTime m_seekTarget = 0;
    unsigned long long m_framesRead = 0;
};

} // namespace Proc
} // namespace Korrin
