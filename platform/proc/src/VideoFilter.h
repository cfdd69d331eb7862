// The video filter: normalises the frames of its input (increasing times, each frame lasting until the next one,
// palette pictures as BGRA) and, configured with a SettingsResizer, resizes them.
#pragma once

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
    avTime GetDuration() const override { return m_input->GetDuration(); }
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
    boost::intrusive_ptr<IDataVideo> Normalised(boost::intrusive_ptr<IDataVideo> frame);

    mutable std::recursive_mutex m_mutex;
    const boost::intrusive_ptr<IStreamVideo> m_input;
    boost::intrusive_ptr<Conf::IFormatCodecVideo> m_format;
    std::unique_ptr<PictureResizer> m_resizer; // set by a SettingsResizer
    PictureResizer m_paletteConverter; // palette pictures to BGRA
    boost::intrusive_ptr<IDataVideo> m_next; // read ahead to know where the current frame ends
    avTime m_lastEnd = 0;
    bool m_started = false; // a frame was delivered since the start or the last seek
    avTime m_position = 0;
    avTime m_seekTarget = 0;
    unsigned long long m_framesRead = 0;
};

} // namespace Proc
} // namespace Korrin
