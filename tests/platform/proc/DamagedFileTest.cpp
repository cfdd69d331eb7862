// Files as broken downloads leave them: a WebM cut in half.
#include "DecoderTestSupport.h"
#include "ReferenceDecode.h"
#include "ReferenceMedia.h"

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <mutex>

using namespace Korrin;
using namespace DecoderTestSupport;

namespace {

// The warnings logged while it is alive.
class WarningCapture : public google::LogSink
{
public:
    WarningCapture() { google::AddLogSink(this); }
    ~WarningCapture() override { google::RemoveLogSink(this); }

    void send(google::LogSeverity severity, const char*, const char*, int, const google::LogMessageTime&,
        const char* message, size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (severity == google::GLOG_WARNING)
            m_warnings.emplace_back(message, length);
    }

    std::vector<std::string> Warnings()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_warnings;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_warnings;
};

std::string Lines(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += "\n  " + line;
    return all;
}

// Reads the video and audio of one opening of the file to the end twice, from the start each time, and returns the
// warnings logged meanwhile; the pictures are counted against the ffmpeg command, the sound must reach `heard`.
std::vector<std::string> ReadTwiceFromTheStart(const std::string& path, avTime heard)
{
    Core::CoreManager::Instance()->Initialize({}, Core::Property()); // FFmpeg's messages go through the log
    const std::size_t expected = ReferenceDecode::FFmpegFrameMd5s(path).size();
    EXPECT_GT(expected, 0u);

    WarningCapture capture;
    const auto source = ClientAPI::OpenSource(path);
    const auto codecs = Core::CoreManager::Instance()->GetCodecFactory();
    const auto video
        = codecs->CreateVideoDecoder(FirstTrack(source, Proc::IStreamRaw::MEDIA_VIDEO), Proc::ImplNames::DEFAULT);
    const auto audio
        = codecs->CreateAudioDecoder(FirstTrack(source, Proc::IStreamRaw::MEDIA_AUDIO), Proc::ImplNames::DEFAULT);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass));
        Seek(*video, 0);
        Seek(*audio, 0);
        std::size_t frames = 0;
        while (video->Read())
            ++frames;
        EXPECT_EQ(expected, frames);
        avTime end = 0;
        while (const auto chunk = audio->Read())
            end = chunk->GetTime() + chunk->GetLength();
        EXPECT_GE(end, heard);
    }
    return capture.Warnings();
}

// A cut WebM decodes as far as the ffmpeg command gets, and the loss is logged once for the opened file: not once for
// each decoder, nor each time reading comes to the cut again.
TEST(DamagedFile, TruncatedWebmDecodesWhatIsThereAndLogsTheLossOnce)
{
    const std::string path = ReferenceMedia::TruncatedWebm();
    const std::vector<std::string> warnings = ReadTwiceFromTheStart(path, 500000); // about half of the 2 s
    ASSERT_EQ(1u, warnings.size()) << Lines(warnings);
    EXPECT_NE(std::string::npos, warnings.front().find(path)) << warnings.front();
}

TEST(DamagedFile, WholeWebmLogsNothing)
{
    const std::vector<std::string> warnings = ReadTwiceFromTheStart(ReferenceMedia::Vp9OpusWebm(), 1900000);
    EXPECT_TRUE(warnings.empty()) << Lines(warnings);
}

} // namespace
