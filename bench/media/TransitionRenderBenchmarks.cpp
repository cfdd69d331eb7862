// The transition renderers at 1920 x 1080 on one core: one frame of every kind (milliseconds per frame), and for the
// kinds the ffmpeg command's xfade filter also has, xfade's own time per frame in the same run on gbrp frames with one
// filter thread (the run of a graph with xfade less the same graph without it), and the ratio of the two.
#include "AgainstFFmpeg.h"
#include "TransitionRecords.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/ImplNames.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>

using namespace Korrin;
using namespace Korrin::Proc;
using namespace AgainstFFmpeg;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

boost::intrusive_ptr<IDataVideo> Picture(int seed)
{
    auto frame = DataVideoFF::Create(Conf::PIXEL_FORMAT_BGRA, kWidth, kHeight, 1, 1);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = frame->GetData(0) + static_cast<std::ptrdiff_t>(y) * frame->GetLineSize(0);
        for (int x = 0; x < kWidth; ++x) {
            row[x * 4 + 0] = static_cast<uint8_t>(x * seed);
            row[x * 4 + 1] = static_cast<uint8_t>(y + seed * 40);
            row[x * 4 + 2] = static_cast<uint8_t>((x ^ y) + seed);
            row[x * 4 + 3] = 255;
        }
    }
    return frame;
}

boost::intrusive_ptr<ITransitionEffectVideo> Effect(const Settings& record)
{
    const auto effect = Core::CoreManager::Instance()->GetEffectFactory()->CreateVideoTransitionEffect(
        record.GetClassId(), ImplNames::DEFAULT);
    effect->Initialize(record);
    return effect;
}

// Our seconds of processor time per frame, over `frames` frames spread over the span.
double OursPerFrame(ITransitionEffectVideo& effect, IDataVideo& a, IDataVideo& b, int frames)
{
    const double start = ProcessorSeconds();
    for (int i = 0; i < frames; ++i)
        benchmark::DoNotOptimize(effect.Render(a, b, (i + 0.5) / frames));
    return (ProcessorSeconds() - start) / frames;
}

// xfade's processor seconds per frame: 100 frames of two generated 1920 x 1080 gbrp pictures, with and without it.
double XfadePerFrame(const QString& transition)
{
    const QString sources = QString("testsrc2=s=%1x%2:r=25:d=4,format=gbrp[a];testsrc=s=%1x%2:r=25:d=4,format=gbrp[b];")
                                .arg(kWidth)
                                .arg(kHeight);
    const QStringList common { "-filter_complex_threads", "1", "-threads", "1" };
    const Timing with = FFmpegTiming(QStringList(common)
        << "-filter_complex" << sources + "[a][b]xfade=transition=" + transition + ":duration=4:offset=0[out]"
        << "-map"
        << "[out]"
        << "-f"
        << "null"
        << "-");
    const Timing without = FFmpegTiming(QStringList(common) << "-filter_complex" << sources + "[b]nullsink;[a]null[out]"
                                                            << "-map"
                                                            << "[out]"
                                                            << "-f"
                                                            << "null"
                                                            << "-");
    return std::max(0.0, with.cpu - without.cpu) / 100;
}

struct Case
{
    std::string name;
    std::shared_ptr<const Settings> record;
    QString xfade; // empty: no like kind
};

template <class Record> std::shared_ptr<const Settings> With(void (*fill)(Record&))
{
    auto record = std::make_shared<Record>();
    fill(*record);
    return record;
}

std::vector<Case> Cases()
{
    // The kinds xfade also has, with the parameters that make them alike.
    std::vector<Case> cases {
        { "Crossfade/fade", std::make_shared<SettingsTransitionCrossfade>(), "fade" },
        { "FadeInFadeOut/fadeblack", std::make_shared<SettingsTransitionFadeInFadeOut>(), "fadeblack" },
        { "Wipe right/wiperight",
            With<SettingsEffectWipe>([](auto& r) { r.direction = SettingsEffectWipe::DIRECTION_RIGHT; }), "wiperight" },
        { "DirectCrossFade left/smoothleft", With<SettingsEffectDirectCrossFade>([](auto& r) {
             r.direction = SettingsEffectDirectCrossFade::DIRECTION_LEFT;
         }),
            "smoothleft" },
        { "BarnDoor horizontal/vertopen",
            With<SettingsEffectBarnDoor>([](auto& r) { r.direction = SettingsEffectBarnDoor::DIRECTION_HORIZONTAL; }),
            "vertopen" },
        { "BarnDoor vertical/horzopen",
            With<SettingsEffectBarnDoor>([](auto& r) { r.direction = SettingsEffectBarnDoor::DIRECTION_VERTICAL; }),
            "horzopen" },
        { "Circle out/circleopen",
            With<SettingsEffectCircle>([](auto& r) { r.direction = SettingsEffectCircle::DIRECTION_OUT; }),
            "circleopen" },
        { "Circle in/circleclose",
            With<SettingsEffectCircle>([](auto& r) { r.direction = SettingsEffectCircle::DIRECTION_IN; }),
            "circleclose" },
        { "Radial/radial", std::make_shared<SettingsEffectRadial>(), "radial" },
        { "Push right/slideright",
            With<SettingsTransitionPush>([](auto& r) { r.SetDir(SettingsTransitionPush::DIRECTION_RIGHT); }),
            "slideright" },
        { "Slide right/slideright (closest)", std::make_shared<SettingsEffectSlide>(), "slideright" },
        { "Disintegrate/dissolve (closest)", std::make_shared<SettingsTransitionDisintegrate>(), "dissolve" },
        { "Zoom in/zoomin (closest)", std::make_shared<SettingsTransitionZoom>(), "zoomin" },
        { "Blur/hblur (closest)", std::make_shared<SettingsTransitionBlur>(), "hblur" },
    };
    for (const auto& named : TransitionRecords::Defaults())
        cases.push_back({ named.name, named.record, QString() });
    return cases;
}

void Run(benchmark::State& state, const Case& row)
{
    static const auto a = Picture(1);
    static const auto b = Picture(3);
    const auto effect = Effect(*row.record);
    std::vector<double> ours;
    for (auto _ : state)
        ours.push_back(OursPerFrame(*effect, *a, *b, 10));
    const double perFrame = Median(ours);
    state.counters["ms_per_frame"] = perFrame * 1000;
    if (!row.xfade.isEmpty()) {
        const double theirs = XfadePerFrame(row.xfade);
        state.counters["xfade_ms_per_frame"] = theirs * 1000;
        state.counters["ratio"] = theirs > 0 ? perFrame / theirs : 0; // target: at most 1.0 for blends and wipes
    }
}

} // namespace

// Registered from main: the cases' names read the records' class names, which are set up with the other statics.
int main(int argc, char** argv)
{
    for (const Case& row : Cases())
        benchmark::RegisterBenchmark(
            ("Transition/" + row.name).c_str(), [row](benchmark::State& state) { Run(state, row); })
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
