// Decoders whose raw stream throws in the middle of a read give the error to their caller and free everything they
// hold on the way out. The program runs once more with the leak checker on (see CMakeLists.txt).
#include "DecoderTestSupport.h"

#include "Korrin/Proc/FilterException.h"
#include "Korrin/Proc/IStreamRawFF.h"
#include "Korrin/Proc/SeekableStream.h"

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

using namespace Korrin;
using namespace DecoderTestSupport;

namespace {

// A track of a real file whose packet reads throw once `packetsBeforeFault` packets were read.
class ThrowingRawStream final : public Proc::SeekableStream<Proc::IStreamRawFF>
{
public:
    // The inner stream must implement IStreamRawFF: the cast gives null for another kind, and the
    // forwarding methods use the pointer without a check. The member takes its own reference while
    // the argument still holds one.
    ThrowingRawStream(boost::intrusive_ptr<Proc::IStreamRaw> inner, int packetsBeforeFault)
        : m_inner(dynamic_cast<Proc::IStreamRawFF*>(inner.get()))
        , m_packetsLeft(packetsBeforeFault)
    { }

    avTime GetDuration() const override { return m_inner->GetDuration(); }
    boost::intrusive_ptr<Proc::IData> ReadStream() override
    {
        // Tested before it is lowered, so 0 throws on the first read, while 30 lets 30 packets
        // through and throws on the next. The counter is not refilled, so each later read throws
        // too.
        if (m_packetsLeft-- <= 0)
            KORRIN_THROW_FILTER("Injected read fault", Proc::ERROR_INPUT_CORRUPT);
        return m_inner->ReadStream();
    }
    Core::Statistic GetStatistic() const override { return m_inner->GetStatistic(); }
    void ReleaseInternalData() override { m_inner->ReleaseInternalData(); }
    int GetMediaType() const override { return m_inner->GetMediaType(); }
    boost::intrusive_ptr<Conf::IFormatCodec> GetFormatCodec() const override { return m_inner->GetFormatCodec(); }
    const AVCodecParameters* GetCodecParameters() const override { return m_inner->GetCodecParameters(); }
    AVRational GetTimeBase() const override { return m_inner->GetTimeBase(); }
    avTime GetTimeOffset() const override { return m_inner->GetTimeOffset(); }
    AVRational GetFrameRate() const override { return m_inner->GetFrameRate(); }
    bool IsImage() const override { return m_inner->IsImage(); }
    avTime GetKeyFrameTime(avTime time) const override { return m_inner->GetKeyFrameTime(time); }
    int GetRotation() const override { return m_inner->GetRotation(); }
    bool IsMirrored() const override { return m_inner->IsMirrored(); }
    // The decoder's own reader carries the fault.
    boost::intrusive_ptr<Proc::IStreamRawFF> OpenReader() const override
    {
        // The new reader gets its own counter, which starts at what is left here at this moment.
        // Handing out the plain inner reader would lose the fault for a decoder that reads through
        // it.
        return new ThrowingRawStream(m_inner->OpenReader(), m_packetsLeft);
    }

private:
    bool SeekTo(avTime target) override
    {
        // Passes the seek on in the order request, carry out, ask for the result. The packet
        // counter stays as it is, so packets read after a seek use up the same allowance.
        m_inner->RequestSeek(target, nullptr);
        m_inner->DoSeek();
        return m_inner->GetSeekResult();
    }

    const boost::intrusive_ptr<Proc::IStreamRawFF> m_inner;
    int m_packetsLeft;
};

int ErrorCode(const Proc::FilterException& error)
{
    const int* code = boost::get_error_info<Proc::TagErrorCode>(error);
    // An exception without a code gives 0, which fails the comparison in the test instead of
    // reading through a null pointer.
    return code ? *code : 0;
}

struct FaultCase
{
    const char* name;
    int mediaType;
    int packetsBeforeFault;
    avTime seekFirst; // -1: read from the start
};

// Each kind of track meets the fault at its first packet, after some output, and with a small
// allowance around a seek to 20 seconds.
const FaultCase kFaults[] = {
    { "video_first_packet", Proc::IStreamRaw::MEDIA_VIDEO, 0, -1 },
    { "video_mid_stream", Proc::IStreamRaw::MEDIA_VIDEO, 30, -1 },
    { "video_in_a_seek", Proc::IStreamRaw::MEDIA_VIDEO, 5, 20000000 },
    { "audio_first_packet", Proc::IStreamRaw::MEDIA_AUDIO, 0, -1 },
    { "audio_mid_stream", Proc::IStreamRaw::MEDIA_AUDIO, 40, -1 },
    { "audio_in_a_seek", Proc::IStreamRaw::MEDIA_AUDIO, 3, 20000000 },
};

class ThrowingRawStreams : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(ThrowingRawStreams, TheFaultReachesTheReaderAndNothingLeaks)
{
    const FaultCase& c = GetParam();
    const auto factory = Core::CoreManager::Instance()->GetCodecFactory();
    boost::intrusive_ptr<Proc::IStream> decoded;
    // Held as the general raw stream type that the decoder factory is given, so the decoder under
    // test is the one the program would get by default.
    const boost::intrusive_ptr<Proc::IStreamRaw> raw
        = new ThrowingRawStream(Track(MediaFixtures::LongGopMov(), c.mediaType), c.packetsBeforeFault);
    if (c.mediaType == Proc::IStreamRaw::MEDIA_VIDEO)
        decoded = factory->CreateVideoDecoder(raw, Proc::ImplNames::DEFAULT);
    else
        decoded = factory->CreateAudioDecoder(raw, Proc::ImplNames::DEFAULT);

    int read = 0;
    try {
        // The seek stands inside the try block because the decoder may read packets during it and
        // so meet the fault before the first read.
        if (c.seekFirst >= 0)
            Seek(*decoded, c.seekFirst);
        while (decoded->ReadStream())
            ++read;
        // Reached only when the reads end with null, which means the decoder took the fault for a
        // normal end of the stream.
        ADD_FAILURE() << "the injected fault was lost after " << read << " reads";
    } catch (const Proc::FilterException& error) {
        EXPECT_EQ(Proc::ERROR_INPUT_CORRUPT, ErrorCode(error));
        EXPECT_STREQ("Injected read fault", error.what());
    }
    // Applies to the two cases with 30 and 40 packets. With fewer, or with a seek first, the fault
    // may come before anything is decoded, so no output is demanded.
    if (c.packetsBeforeFault > 20 && c.seekFirst < 0) {
        EXPECT_GT(read, 0); // what came before the fault was delivered
    }
    // A later seek meets the fault again and gives it to the caller the same way.
    EXPECT_THROW(
        {
            Seek(*decoded, 0);
            while (decoded->ReadStream()) { }
        },
        Proc::FilterException);
}

// The case's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, ThrowingRawStreams, ::testing::ValuesIn(kFaults),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

} // namespace
