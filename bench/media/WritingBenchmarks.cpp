// Writing media: a 20 s 1280 x 720 H.264/AAC clip transcoded to H.264 (CRF 23, "medium") and AAC in MP4 by the layer
// and by the ffmpeg command, both as child processes in the same run (wall time, processor time and peak memory), and
// ten minutes of 48 kHz stereo written to WAV.
#include "AgainstFFmpeg.h"
#include "GeneratedMedia.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Core/DataOutputFF.h"
#include "Korrin/Proc/ICodecFactory.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/IStreamProcessor.h"
#include "Korrin/Proc/ImplNames.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Korrin;
using AgainstFFmpeg::ChildRun;
using AgainstFFmpeg::RunChild;
using Clock = std::chrono::steady_clock;

namespace {

// Each iteration runs the two children one after the other on the same input. Only the layer's
// wall time becomes the benchmark's own time; the command's figures reach the output through
// ReportChildren alone.
void BM_TranscodeAgainstFFmpeg(benchmark::State& state)
{
    // Made before the loop, so its cost is not timed. 25 frames a second for 20 s gives 500
    // frames, and -ac 2 turns the mono sine into stereo. The veryfast preset shapes this source
    // clip only.
    const QString input = GeneratedMedia::Generate("transcode-input.mp4",
        { "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=25:d=20", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000:duration=20", "-ac", "2", "-c:v", "libx264", "-preset", "veryfast",
            "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest" });
    const std::string ours = GeneratedMedia::Folder().toStdString() + "/transcoded-ours.mp4";
    const std::string theirs = GeneratedMedia::Folder().toStdString() + "/transcoded-ffmpeg.mp4";
    std::vector<ChildRun> ourRuns, theirRuns;
    for (auto _ : state) {
        const ChildRun layer = RunChild({ TRANSCODE_TOOL, input.toStdString(), ours });
        // From the second iteration on the output file already exists: -y overwrites it, and
        // -nostdin keeps the child from reading the terminal.
        const ChildRun command = RunChild({ "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i",
            input.toStdString(), "-c:v", "libx264", "-crf", "23", "-preset", "medium", "-c:a", "aac", theirs });
        ourRuns.push_back(layer);
        theirRuns.push_back(command);
        // The loop body covers both children, so its own wall time would count the command as
        // well; UseManualTime takes this value instead.
        state.SetIterationTime(layer.seconds);
    }
    // Both vectors hold one entry per iteration, and equal indexes belong to the same iteration.
    AgainstFFmpeg::ReportChildren(state, ourRuns, theirRuns);
}
BENCHMARK(BM_TranscodeAgainstFFmpeg)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// Turns the processor's events into one blocking call: Wait sleeps until a callback reaches End.
// It serves a single run, because m_ended is not set back to false.
class Waiter final : public Proc::IProcessingEvents
{
public:
    void OnException(boost::exception_ptr) override { End(false); }
    void OnProgress(int, long long, long long, int, int) override { }
    void OnStart() override { }
    void OnPause() override { }
    void OnResume() override { }
    void OnStop() override { End(true); }

    bool Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers spurious wakeups and also a run that ended before Wait was called,
        // whose notification nobody received.
        m_changed.wait(lock, [this] { return m_ended; });
        return m_succeeded;
    }

private:
    void End(bool succeeded)
    {
        // Held through notify_all, so Wait cannot return, and its caller destroy this object,
        // while the condition variable is still being notified.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ended = true;
        m_succeeded = succeeded;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    bool m_succeeded = false;
};

// Building the generator, encoder and muxer is inside the timed loop together with the run itself,
// and each iteration writes to the same path.
void BM_TenMinutesOfStereoToWav(benchmark::State& state)
{
    av_log_set_level(AV_LOG_ERROR);
    Core::CoreManager* core = Core::CoreManager::Instance();
    const std::string path = GeneratedMedia::Folder().toStdString() + "/ten-minutes.wav";
    for (auto _ : state) {
        Proc::SettingsAudioGenerator silence;
        // In microseconds: 600 s times 1,000,000.
        silence.duration = 600LL * 1000000;
        // 4800 samples at 48 kHz are 0.1 s, so ten minutes make 6,000 chunks. With two channels of
        // 2 bytes that is 115,200,000 bytes of samples.
        silence.samplesPerChunk = 4800;
        silence.sampleRate = 48000;
        silence.sampleFormat = Conf::SAMPLE_FMT_S16;
        silence.channelLayout = Conf::CH_LAYOUT_STEREO;
        const auto input = core->GetFilterFactory()->CreateAudioGenerator(silence, Proc::ImplNames::DEFAULT);
        const auto format = Conf::IFormatFile::Create();
        format->GetProperty().SetChildT(Conf::IFormatFile::TAG_CONTAINER, std::string("wav"));
        const auto muxer = core->GetMuxerFactory()->CreateMuxer(format, Core::DataOutputFF::Create(path));
        Core::Property tree;
        // Signed 16-bit little-endian PCM, the same sample width as the generator's S16.
        tree.SetChildT(Conf::IFormatCodec::TAG_CODEC_ID, std::string("pcm_s16le"));
        const auto processor
            = Proc::CreateStreamProcessor({ core->GetCodecFactory()->CreateAudioEncoder(input, tree) }, muxer);
        Waiter waiter;
        // Set before Start, since an end reported earlier than this would be missed and Wait would
        // block forever.
        processor->SetEventsReceiver(&waiter);
        processor->Start();
        // SkipWithError does not leave the loop body, so WaitForStop below still runs after a
        // failure.
        if (!waiter.Wait())
            state.SkipWithError("writing the WAV file failed");
        // The waiter is declared after the processor and so destroyed before it; the processor has
        // to be stopped while its receiver still exists.
        processor->WaitForStop();
    }
}
// Target: under 1000 ms per iteration.
BENCHMARK(BM_TenMinutesOfStereoToWav)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
