// The timeline view's work inside every scroll or drag frame (16 ms at 60 frames per second): painting the ruler
// across a 1920-pixel panel at the coarsest and the finest zoom step, and levelling 1,000 overlapping items of a
// multi-level lane. Each should stay well under 4 ms.
#include "GraphicsItemLeveler.h"
#include "TimelineRuler.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>

#include <vector>

namespace {

QApplication& application()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = { name, nullptr };
    static QApplication app(argc, argv);
    return app;
}

// Zoom steps of the panel: 0 shows an hour per 100 pixels, 27 shows 40 ms.
void RulerPaint1920(benchmark::State& state)
{
    application();
    const bool finest = state.range(0) == 27;
    TimelineRuler ruler;
    ruler.resize(1920, 20);
    ruler.setTicksColor(Qt::white);
    ruler.setTextColor(Qt::yellow);
    ruler.setDelimiterLineColor(Qt::gray);
    ruler.setScaleFactor(finest ? 0.4 : 36000);
    ruler.setBigIntervalTime(finest ? 40 : 3600000);
    QImage target(1920, 20, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        ruler.render(&target);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(RulerPaint1920)->Arg(0)->Arg(27)->Unit(benchmark::kMillisecond);

// 1,000 items of 5000 ms every 1000 ms on one level: each overlaps the next four, so levelling spreads them over
// five levels with a push cascade from the fixed item in the middle.
void LevelerActivate1000Overlapping(benchmark::State& state)
{
    application();
    QGraphicsScene scene;
    std::vector<QGraphicsItem*> items;
    for (int i = 0; i < 1000; ++i) {
        QGraphicsRectItem* item = scene.addRect(0, 0, 5000, 20, Qt::NoPen);
        item->setPos(i * 1000, 0);
        items.push_back(item);
    }
    QGraphicsItem* fixed = items[500];
    for (auto _ : state) {
        state.PauseTiming();
        GraphicsItemLeveler::Levels levels;
        for (QGraphicsItem* item : items)
            levels[0].insert(item);
        state.ResumeTiming();
        GraphicsItemLeveler::activate(levels, fixed);
        benchmark::DoNotOptimize(levels.size());
    }
}
BENCHMARK(LevelerActivate1000Overlapping)->Unit(benchmark::kMillisecond);

} // namespace
