// Korrin::AudIO::RecordingStream: the sound of a take as an audio stream for the stream processor. A read waits for
// about 100 ms of sound and gives null once the reader has stopped and everything was read. It is live: its duration
// is 0 and it cannot seek.
#pragma once

#include "Korrin/AudIO/AudioReader.h"
#include "Korrin/Proc/IStream.h"
#include "Korrin/RefCountedObject.h"

#include <boost/shared_ptr.hpp>

#include <mutex>

namespace Korrin {
namespace AudIO {

class RecordingStream : public RefCountedObject<Proc::IStreamAudio>
{
public:
    explicit RecordingStream(boost::shared_ptr<AudioReader> reader);
    void Start();

    void Initialize(const Core::Property&) override { }
    Core::Property GetSettings() const override { return Core::Property(); }
    avTime GetDuration() const override { return 0; }
    avTime GetPosition() override;
    boost::intrusive_ptr<Proc::IData> ReadStream() override { return Read(); }
    void RequestSeek(avTime, boost::intrusive_ptr<Proc::IStream>) override { }
    void DoSeek() override { }
    bool GetSeekResult() override { return false; }
    Core::Statistic GetStatistic() const override { return Core::Statistic(); }
    void Terminate() override;
    bool IsTerminated() const override;
    void ReleaseInternalData() override { }

    boost::intrusive_ptr<Proc::IDataAudio> Read() override;
    // What the device delivers; throws FilterException when it could not be opened.
    boost::intrusive_ptr<Conf::IFormatCodecAudio> GetFormatCodec() const override;

private:
    const boost::shared_ptr<AudioReader> m_reader;
    mutable std::mutex m_mutex;
    long long m_frames = 0; // delivered so far
    bool m_terminated = false;
};

} // namespace AudIO
} // namespace Korrin
