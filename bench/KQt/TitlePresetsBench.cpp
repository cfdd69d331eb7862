// Each built-in title drawn into 1920 x 1080 video frames at successive times, as the composition's title overlay
// does: the preset as the registration builds it from the repository's stock pictures, placed by the title provider
// and driven by the time line, 25 frames per second over a 12 s title.
#include "logic/Overlay/Registrator.h"
#include "logic/Overlay/TitleOverlayProvider.h"

#include "EditorCollection/Requests.h"
#include "Message/Subscriber.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTimeLine>

#include <vector>

namespace {

class Presets : public Message::Subscriber<EditorCollection::RegisterItemRequest<Overlay::Preset>>
{
public:
    Presets()
        : Message::Details::Agent("TitlePresetsBench")
    {
        subscribe(static_cast<const Overlay::Preset*>(nullptr));
    }
    void notify(const EditorCollection::RegisterItemRequest<Overlay::Preset>& request) override
    {
        records.push_back(request.item);
    }
    std::vector<const Overlay::Preset*> records;
};

void drawTitle(benchmark::State& state, const Overlay::Preset* preset)
{
    const int length = 12000;
    QTimeLine line(length);
    line.setEasingCurve(QEasingCurve::Linear);
    line.setFrameRange(0, length);
    QGraphicsScene scene(0, 0, 1920, 1080);
    TitleOverlayProvider::instance().createOverlayPreset(*preset, 0, length, &line, &scene);

    QImage frame(1920, 1080, QImage::Format_ARGB32);
    frame.setDotsPerMeterX(3780);
    frame.setDotsPerMeterY(3780);
    const QRectF target(0, 0, frame.width(), frame.height());
    QPainter painter;
    int t = 0;
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        line.setCurrentTime(t);
        if (target.intersects(scene.itemsBoundingRect())) {
            painter.begin(&frame);
            painter.setRenderHints(
                QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            scene.render(&painter, target, target, Qt::KeepAspectRatio);
            painter.end();
        }
        benchmark::DoNotOptimize(frame.constBits());
        t = (t + 40) % length;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SPLICERLY_RESOURCES"))
        qputenv("SPLICERLY_RESOURCES", SPLICERLY_SOURCE_DIR); // the repository's stock pictures
    QApplication application(argc, argv); // title items are widgets-module items

    Presets presets;
    Overlay::Register();
    for (const Overlay::Preset* preset : presets.records)
        benchmark::RegisterBenchmark(("TitlePreset1920x1080/" + preset->tag).c_str(), drawTitle, preset)
            ->Iterations(300) // one title and a half
            ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
