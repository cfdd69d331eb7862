// Drawing a title scene into 1920 x 1080 video frames at successive times, as the composition's title overlay does:
// a fading rich-text title and an animated SVG picture, built by the title provider and driven by the time line.
#include "OffscreenApplication.h"

#include "logic/Overlay/TitleOverlayProvider.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTimeLine>

namespace {

// Builds one preset, hands it to the title provider with a scene and a 10 s time line, then
// repeatedly moves the line and paints the scene into one reused image. Everything before the loop
// is set up once and stays out of the measured time. The scene and the image share one size, so
// scene units are pixels.
const char* const picture = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="1280" height="720"
 viewBox="0 0 1280 720">
 <rect x="0" y="520" width="1280" height="140" fill="#203060">
  <animateColor attributeName="fill" begin="0s" dur="3s" from="#203060" to="#6080c0" fill="freeze"/></rect>
 <g transform="translate(1100 140)">
  <circle r="80" fill="#ff8020" stroke="#ffffff" stroke-width="8">
   <animateTransform attributeName="transform" type="rotate" begin="0s" dur="4s" from="0 0 0" to="360 0 0"
    fill="freeze"/></circle>
  <rect x="-40" y="-10" width="80" height="20" fill="#ffffff">
   <animateTransform attributeName="transform" type="rotate" begin="0s" dur="4s" from="0 0 0" to="-360 0 0"
    fill="freeze"/></rect></g>
</svg>)svg";

const char* const text = "<p style=\"font-family:sans-serif;font-size:64px;color:#ffffff\">A summer by the sea<br/>"
                         "<span style=\"font-size:40px;color:#ffd040\">July 2026</span></p>";

Overlay::Preset title()
{
    Overlay::Preset preset;
    preset.scriptId = "Empty";
    Overlay::Item words;
    words.type = Overlay::Item::TEXT;
    words.text = text;
    words.scriptRole = "Fade In Out";
    words.textWidth = 900;
    words.outline.width = 2;
    words.transform = Types::Transform::fromQTransform(QTransform::fromTranslate(120, 300));
    Overlay::Item svg;
    svg.type = Overlay::Item::PICTURE;
    // The same field carries rich text for the other item and the SVG source itself here, not a
    // file path.
    svg.text = picture;
    preset.items = { svg, words };
    return preset;
}

void TitleOverlay1920x1080(benchmark::State& state)
{
    TestSupport::offscreenApplication(); // title items are widgets-module items

    const int length = 10000;
    QTimeLine line(length);
    // QTimeLine eases in and out by default; with a linear curve and this range, 2500 ms gives
    // frame 2500.
    line.setEasingCurve(QEasingCurve::Linear);
    line.setFrameRange(0, length);
    // Declared after the time line, so it is destroyed first, while the line still exists.
    QGraphicsScene scene(0, 0, 1920, 1080);
    TitleOverlayProvider::instance().createOverlayPreset(title(), 0, length, &line, &scene);

    QImage frame(1920, 1080, QImage::Format_ARGB32);
    frame.setDotsPerMeterX(3780);
    frame.setDotsPerMeterY(3780);
    const QRectF target(0, 0, frame.width(), frame.height());
    QPainter painter;
    int t = 0;
    for (auto _ : state) {
        // The image is reused, so without clearing the previous picture would show through the
        // transparent parts.
        frame.fill(Qt::transparent);
        // The line is never started: setting the time emits its signals directly, with no event
        // loop.
        line.setCurrentTime(t);
        if (target.intersects(scene.itemsBoundingRect())) {
            painter.begin(&frame);
            // begin() resets the painter's settings, so the hints are set again for every frame.
            painter.setRenderHints(
                QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
            scene.render(&painter, target, target, Qt::KeepAspectRatio);
            painter.end();
        }
        benchmark::DoNotOptimize(frame.constBits());
        t = (t + 40) % length; // 25 frames per second over the title
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// 250 steps of 40 ms make 10000 ms, exactly one pass with t from 0 to 9960; change them together
// with the length.
BENCHMARK(TitleOverlay1920x1080)->Iterations(250)->Unit(benchmark::kMillisecond);

} // namespace
