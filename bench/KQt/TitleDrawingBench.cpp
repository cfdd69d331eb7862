// Drawing an animated 1280 x 720 title at successive times, as live preview and export do frame by frame.
#include "KQt/Scene/SvgDocument.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

// Mixes opacity, position, colour, rotation and point animations, one of them starting when
// another ends, at 1 s. The last one runs from 8 s to 10 s. The raw string needs its own delimiter
// because the text contains a parenthesis followed by a quote, as in url(#band)".
const char* const title = R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
 width="1280" height="720" viewBox="0 0 1280 720">
 <defs><linearGradient id="band" x1="0" y1="0" x2="1" y2="0">
  <stop offset="0" stop-color="#202060"/><stop offset="1" stop-color="#6060c0"/></linearGradient></defs>
 <rect id="bar" x="0" y="480" width="1280" height="160" fill="url(#band)" opacity="0">
  <animate id="in" attributeName="opacity" begin="0s" dur="1s" from="0" to="0.9" fill="freeze"/>
  <animate attributeName="x" begin="0s" dur="1s" from="-1280" to="0" fill="freeze"/></rect>
 <text x="80" y="580" font-family="sans-serif" font-size="72" fill="#ffffff">Holiday by the sea
  <animateColor attributeName="fill" begin="in.end" dur="2s" from="#ffffff" to="#ffd040" fill="freeze"/></text>
 <g transform="translate(1100 120)">
  <circle r="60" fill="#ff8020" stroke="#ffffff" stroke-width="6">
   <animateTransform attributeName="transform" type="rotate" begin="0s" dur="4s" from="0 0 0" to="360 0 0"
    fill="freeze"/></circle>
  <polygon points="-40,0 0,-40 40,0 0,40" fill="#ffffff">
   <animate attributeName="points" begin="1s" dur="3s" from="-40,0 0,-40 40,0 0,40" to="-20,0 0,-60 20,0 0,60"
    fill="freeze"/></polygon></g>
 <rect id="CONCLUSION" x="0" y="0" width="1280" height="720" fill="#000000" opacity="0">
  <animate id="CONCLUSION" attributeName="opacity" begin="8s" dur="2s" from="0" to="1" fill="freeze"/></rect>
</svg>)svg";

void AnimatedTitle1280x720(benchmark::State& state)
{
    // The platform is read when the application is constructed, so this must come first. A value
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, because the application keeps references to these and the benchmark function can be
    // entered more than once, while only one application may exist.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv); // fonts need a GUI application

    // Parsed outside the loop, so the timing covers drawing and not reading the SVG.
    SvgDocument document(QString::fromUtf8(title));
    QImage frame(1280, 720, QImage::Format_ARGB32_Premultiplied);
    int t = 0;
    for (auto _ : state) {
        // Without this, the half-transparent parts would pile up over the earlier frames; the
        // clearing is part of the measured time.
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        document.paint(&painter, t);
        t += 40; // 25 frames per second
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// The count is fixed because each iteration draws a later moment: 250 steps of 40 ms run from 0 to
// 9960 ms, which covers the animations up to the end of the conclusion.
BENCHMARK(AnimatedTitle1280x720)->Iterations(250)->Unit(benchmark::kMillisecond);

} // namespace
