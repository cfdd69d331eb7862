// The video and audio decoders of one opened source read in any interleaving, and two decoders of one track, each
// get exactly what a decoder reading alone gets: the same pictures and samples at the same times, after seeks too.
#include "DecoderTestSupport.h"
#include "ReferenceDecode.h"
#include "ReferenceMedia.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <random>

using namespace Korrin;
using namespace DecoderTestSupport;

namespace {

constexpr int kVideo = Proc::IStreamRaw::MEDIA_VIDEO;
constexpr int kAudio = Proc::IStreamRaw::MEDIA_AUDIO;

// What a decoder gave, a line for each picture or chunk: its time and the md5 of its pixels or samples.
using Readout = std::vector<std::string>;

// A decoder of one track, read a picture or a chunk at a time.
class TrackReading
{
public:
    TrackReading(const boost::intrusive_ptr<Proc::IStreamRaw>& raw, int type)
    {
        const auto codecs = Core::CoreManager::Instance()->GetCodecFactory();
        if (type == kVideo)
            m_video = codecs->CreateVideoDecoder(raw, Proc::ImplNames::DEFAULT);
        else
            m_audio = codecs->CreateAudioDecoder(raw, Proc::ImplNames::DEFAULT);
    }

    // Reads the next picture or chunk; false at the end.
    bool Step()
    {
        if (m_ended)
            return false;
        if (m_video) {
            if (const boost::intrusive_ptr<Proc::IDataVideo> frame = m_video->Read())
                m_got.push_back(std::to_string(frame->GetTime()) + " " + ReferenceDecode::FrameMd5(*frame));
            else
                m_ended = true;
        } else if (const boost::intrusive_ptr<Proc::IDataAudio> chunk = m_audio->Read()) {
            std::vector<float> samples;
            ReferenceDecode::AppendSamples(*chunk, samples);
            const QByteArray bytes(
                reinterpret_cast<const char*>(samples.data()), static_cast<int>(samples.size() * sizeof(float)));
            m_got.push_back(std::to_string(chunk->GetTime()) + " "
                + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString());
        } else {
            m_ended = true;
        }
        return !m_ended;
    }

    const Readout& ReadToEnd()
    {
        while (Step()) { }
        return m_got;
    }

    // Seeks and forgets what was read before.
    void SeekTo(avTime time)
    {
        if (m_video)
            Seek(*m_video, time);
        else
            Seek(*m_audio, time);
        m_got.clear();
        m_ended = false;
    }

    bool Ended() const { return m_ended; }
    const Readout& Got() const { return m_got; }
    avTime Duration() const { return m_video ? m_video->GetDuration() : m_audio->GetDuration(); }

private:
    boost::intrusive_ptr<Proc::IStreamVideo> m_video;
    boost::intrusive_ptr<Proc::IStreamAudio> m_audio;
    Readout m_got;
    bool m_ended = false;
};

// One decoder of the track, on a source opened for it alone, from `from` (the start when negative) to the end.
Readout Alone(const std::string& path, int type, avTime from = -1)
{
    TrackReading reading(FirstTrack(ClientAPI::OpenSource(path), type), type);
    if (from >= 0)
        reading.SeekTo(from);
    return reading.ReadToEnd();
}

// Reads the two decoders by turns of one to four steps, picked at random, for `steps` steps or to both ends.
void Interleave(TrackReading& a, TrackReading& b, std::mt19937& random, int steps = -1)
{
    std::bernoulli_distribution pickA(0.5);
    std::uniform_int_distribution<int> turn(1, 4);
    while (steps != 0 && !(a.Ended() && b.Ended())) {
        TrackReading& next = a.Ended() ? b : b.Ended() ? a : pickA(random) ? a : b;
        for (int n = turn(random); n > 0 && steps != 0 && next.Step(); --n)
            if (steps > 0)
                --steps;
    }
}

void ExpectSameReadout(const Readout& alone, const Readout& got, const std::string& what)
{
    EXPECT_EQ(alone.size(), got.size()) << what << ": pictures or chunks";
    for (std::size_t i = 0; i < std::min(alone.size(), got.size()); ++i)
        if (alone[i] != got[i]) {
            ADD_FAILURE() << what << ": first difference at " << i << ": alone " << alone[i] << ", got " << got[i];
            return;
        }
}

struct AvFile
{
    const char* name;
    std::string (*path)();
};

const AvFile kAvFiles[] = {
    { "h264_aac_mp4", ReferenceMedia::H264AacMp4 },
    { "vp9_opus_mkv", ReferenceMedia::Vp9OpusMkv },
    { "mpeg2_ac3_ts", ReferenceMedia::Mpeg2Ac3Ts },
};

class InterleavedReading : public ::testing::TestWithParam<AvFile>
{
};

TEST_P(InterleavedReading, VideoAndAudioOfOneSourceEachGetWhatTheyGetAlone)
{
    const std::string path = GetParam().path();
    const Readout videoAlone = Alone(path, kVideo);
    const Readout audioAlone = Alone(path, kAudio);
    ASSERT_EQ(50u, videoAlone.size());
    ASSERT_GE(audioAlone.size(), 20u);

    for (const unsigned seed : { 1u, 2u, 3u }) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto source = ClientAPI::OpenSource(path);
        TrackReading video(FirstTrack(source, kVideo), kVideo);
        TrackReading audio(FirstTrack(source, kAudio), kAudio);
        Interleave(video, audio, random);
        ExpectSameReadout(videoAlone, video.Got(), "video from the start");
        ExpectSameReadout(audioAlone, audio.Got(), "audio from the start");

        // Back into the middle, each decoder somewhere along its track, then both sought to one time.
        video.SeekTo(0);
        audio.SeekTo(0);
        Interleave(video, audio, random, std::uniform_int_distribution<int>(1, 60)(random));
        const avTime target = std::uniform_int_distribution<avTime>(0, video.Duration() - 200000)(random);
        SCOPED_TRACE("seek to " + std::to_string(target));
        video.SeekTo(target);
        audio.SeekTo(target);
        Interleave(video, audio, random);
        ExpectSameReadout(Alone(path, kVideo, target), video.Got(), "video after the seek");
        ExpectSameReadout(Alone(path, kAudio, target), audio.Got(), "audio after the seek");
    }
}

TEST_P(InterleavedReading, TwoDecodersOfOneTrackAreIndependent)
{
    const std::string path = GetParam().path();
    for (const int type : { kVideo, kAudio }) {
        SCOPED_TRACE(type == kVideo ? "video" : "audio");
        const Readout alone = Alone(path, type);
        const auto source = ClientAPI::OpenSource(path);
        const auto raw = FirstTrack(source, type);
        TrackReading first(raw, type);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(first.Step());
        // The second starts at the start, however far the first has read; the first reading to the end leaves the
        // second all of it.
        TrackReading second(raw, type);
        ASSERT_TRUE(second.Step());
        ASSERT_EQ(alone.front(), second.Got().front());
        first.ReadToEnd();
        ExpectSameReadout(alone, second.ReadToEnd(), "the second");
        ExpectSameReadout(alone, first.Got(), "the first");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, InterleavedReading, ::testing::ValuesIn(kAvFiles),
    [](const ::testing::TestParamInfo<AvFile>& info) { return std::string(info.param.name); });

} // namespace
