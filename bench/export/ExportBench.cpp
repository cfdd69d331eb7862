// Exporting the reference project against the ffmpeg command and melt: two generated 20 s 1280 x 720 25 fps
// H.264/AAC clips with a 2 s cross-fade, written to MP4 (H.264 at the encoder's own quality, CRF 23 "medium", and
// AAC at 192 kbit/s, 48 kHz stereo) by the export tool through the project-size MP4 preset, by ffmpeg's xfade and
// acrossfade, and by melt's luma mix; each a child process in the same run, timed for wall, processor time and peak
// memory. Beside them the encoder alone (EncoderAlone.h): the same encoding of the already composed frames and sound
// from RAM, the floor of any export. Targets: wall at most 1.1 times the encoder alone's, 1.1 times ffmpeg's and 0.75
// times melt's, peak memory at most ffmpeg's.
#include "AgainstFFmpeg.h"
#include "EncoderAlone.h"
#include "ReferenceClips.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

using AgainstFFmpeg::ChildRun;
using AgainstFFmpeg::RunChild;

namespace {

double Median(const std::vector<ChildRun>& runs, double ChildRun::*field)
{
    std::vector<double> values;
    for (const ChildRun& run : runs)
        values.push_back(run.*field);
    return AgainstFFmpeg::Median(values);
}

void BM_ExportAgainstFFmpegAndMelt(benchmark::State& state)
{
    // The export tool reads the shipped preset catalogue.
    setenv("SPLICERLY_RESOURCES", PRESETS_DIR, 1);
    const std::string a = ReferenceClip("export-a.mp4", "testsrc2", 440).toStdString();
    const std::string b = ReferenceClip("export-b.mp4", "smptebars", 880).toStdString();
    const std::string folder = GeneratedMedia::Folder().toStdString();
    const auto composed = EncoderAlone::Composed(a, b);
    std::vector<ChildRun> ourRuns, ffmpegRuns, meltRuns, encoderRuns;
    for (auto _ : state) {
        encoderRuns.push_back(EncoderAlone::Encode(*composed, folder + "/encoder-alone.mp4"));
        const ChildRun ours = RunChild({ EXPORT_TOOL, a, b, "2000", "preset_mp4_h264_project", folder + "/ours.mp4" });
        const ChildRun ffmpeg = RunChild({ "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", a,
            "-i", b, "-filter_complex", "[0:v][1:v]xfade=duration=2:offset=18[v];[0:a][1:a]acrossfade=d=2[a]", "-map",
            "[v]", "-map", "[a]", "-c:v", "libx264", "-crf", "23", "-preset", "medium", "-pix_fmt", "yuv420p", "-c:a",
            "aac", "-b:a", "192k", "-ar", "48000", "-ac", "2", folder + "/ffmpeg.mp4" });
        // 500 frames of A, then B mixed over A's last 50 frames: the same 38 s.
        const ChildRun melt = RunChild({ "melt", "-quiet", a, "in=0", "out=499", b, "-mix", "50", "-mixer", "luma",
            "-mixer", "mix:-1", "-consumer", "avformat:" + folder + "/melt.mp4", "vcodec=libx264", "crf=23",
            "preset=medium", "pix_fmt=yuv420p", "acodec=aac", "ab=192k", "ar=48000", "channels=2", "real_time=-1" });
        ourRuns.push_back(ours);
        ffmpegRuns.push_back(ffmpeg);
        meltRuns.push_back(melt);
        state.SetIterationTime(ours.seconds);
    }
    AgainstFFmpeg::ReportChildren(state, ourRuns, ffmpegRuns);
    state.counters["melt_s"] = Median(meltRuns, &ChildRun::seconds);
    state.counters["melt_cpu_s"] = Median(meltRuns, &ChildRun::processorSeconds);
    state.counters["melt_peak_MB"] = Median(meltRuns, &ChildRun::peakMegabytes);
    state.counters["melt_ratio"] = Median(ourRuns, &ChildRun::seconds) / Median(meltRuns, &ChildRun::seconds);
    state.counters["encoder_s"] = Median(encoderRuns, &ChildRun::seconds);
    state.counters["encoder_cpu_s"] = Median(encoderRuns, &ChildRun::processorSeconds);
    state.counters["encoder_ratio"] = Median(ourRuns, &ChildRun::seconds) / Median(encoderRuns, &ChildRun::seconds);
}
BENCHMARK(BM_ExportAgainstFFmpegAndMelt)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
