// The title editor's response times: opening a five-item title (three text items, two SVG pictures) until it can be
// edited should stay under 100 ms, one undo inside the edit under 100 ms, and one mouse move of an item drag on a
// 1920 x 1080 scene, with the repaint it causes, under a frame, 16 ms. A repaint of the whole view (an expose) is
// measured apart: a move repaints only what the moved item covered and covers.
#include "AbstractItemEditor.h"
#include "OverlayPresetEditor.h"

#include "ControllerWorld.h"
#include "OffscreenApplication.h"

#include "KQt/Scene/SceneHelper.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPaintEvent>
#include <QTest>
#include <QUndoStack>
#include <QWindow>

#include <memory>

namespace {

using namespace TimelineTest;

QApplication& application()
{
    return TestSupport::offscreenApplication();
}

Overlay::Item text(const QString& line, double y)
{
    Overlay::Item item;
    item.type = Overlay::Item::TEXT;
    item.text = QStringLiteral("<p style=\"font-size:40pt; color:#ffffff\">%1</p>").arg(line).toStdString();
    item.transform = Types::Transform::fromQTransform(QTransform::fromTranslate(100, y));
    item.textWidth = 600;
    return item;
}

Overlay::Item picture(double x)
{
    Overlay::Item item;
    item.type = Overlay::Item::PICTURE;
    item.text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\" viewBox=\"0 0 100 100\">"
                "<rect x=\"5\" y=\"5\" width=\"90\" height=\"90\" fill=\"#ffcc00\" stroke=\"#ffcc00\">"
                "<animate attributeName=\"x\" dur=\"3s\" from=\"5\" to=\"5\"/>"
                "<animate id=\"CONCLUSION\" attributeName=\"y\" begin=\"2s\" dur=\"1s\" from=\"5\" to=\"5\"/></rect>"
                "<circle cx=\"50\" cy=\"50\" r=\"30\" fill=\"#c03030\"/></svg>";
    item.transform = Types::Transform::fromQTransform(QTransform::fromTranslate(x, 400));
    item.outline.color = 0xFFFFCC00;
    item.outline.width = 3;
    return item;
}

// A timeline of the real timeline controller with one five-item title clip, and a shown view of the player's scene.
struct Stage
{
    explicit Stage(QSize frame)
        : helper(new QGraphicsScene(0, 0, frame.width(), frame.height()), nullptr)
        , view(helper.scene())
    {
        world.editor.edit(world.timeline, [this](Object& e) { world.clipIn(e, { VideoTrack, 0, 60000 }); });
        Overlay::Preset preset;
        preset.items
            = { text("First line", 80), text("Second line", 200), text("Third line", 320), picture(700), picture(950) };
        world.editor.send(Timeline::TitleAddRequest(world.timeline, new Overlay::Preset(preset), 1000, 5000));
        ControllerWorld::settle();
        for (const auto& [each, timing] : world.timeline->clips)
            if (each->type == Timeline::TitleTrack)
                clip = each;
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(frame);
        view.show();
        (void)QTest::qWaitForWindowExposed(&view);
    }
    std::unique_ptr<OverlayPresetEditor> newEditor()
    {
        auto editor = std::make_unique<OverlayPresetEditor>();
        editor->setSceneHelper(&helper);
        return editor;
    }
    QPoint at(QPointF p) const { return view.viewport()->mapTo(&view, view.mapFromScene(p)); }

    ControllerWorld world;
    const Timeline::Clip* clip = nullptr;
    SceneHelper helper;
    QGraphicsView view;
};

void OpenFiveItemTitle(benchmark::State& state)
{
    application();
    Stage stage(QSize(1920, 1080));
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = stage.newEditor();
        state.ResumeTiming();
        editor->edit(stage.clip);
        benchmark::DoNotOptimize(editor->itemEditors().size());
        state.PauseTiming();
        editor.reset(); // destroyed while editing: nothing is written back
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(OpenFiveItemTitle)->Unit(benchmark::kMillisecond);

void OneUndoOfFiveItems(benchmark::State& state)
{
    application();
    Stage stage(QSize(1920, 1080));
    auto editor = stage.newEditor();
    editor->edit(stage.clip);
    for (auto _ : state) {
        state.PauseTiming();
        editor->pushUndo(); // a step to undo, as the scheduler records it
        state.ResumeTiming();
        editor->undoStack()->undo();
        state.PauseTiming();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(OneUndoOfFiveItems)->Unit(benchmark::kMillisecond);

// Counts the paint events of a widget and the share of its area they cover.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            const QRect area = static_cast<QPaintEvent*>(event)->rect();
            painted += double(area.width()) * area.height() / (double(m_widget->width()) * m_widget->height());
        }
        return false;
    }

    int paints = 0;
    double painted = 0;

private:
    QWidget* m_widget;
};

void ItemDragMouseMove1920(benchmark::State& state)
{
    application();
    Stage stage(QSize(1920, 1080));
    auto editor = stage.newEditor();
    editor->edit(stage.clip);
    QGraphicsObject* decorator = editor->itemEditors().at(1)->decorator();
    const QPointF grip = decorator->mapToScene(decorator->boundingRect().center());
    QCursor::setPos(stage.view.mapToGlobal(stage.at(grip)));
    QTest::mousePress(stage.view.windowHandle(), Qt::LeftButton, Qt::NoModifier, stage.at(grip));
    QApplication::sendPostedEvents();
    PaintCounter counter(stage.view.viewport());
    int step = 0;
    for (auto _ : state) {
        const QPointF to = grip + QPointF((step % 40) * 3, (step % 20) * 2);
        ++step;
        QTest::mouseMove(stage.view.windowHandle(), stage.at(to));
        // The scene's update of what moved, and the view's repaint of it, as the next turn of the event loop does.
        QApplication::sendPostedEvents();
    }
    state.counters["paints per move"] = double(counter.paints) / step;
    state.counters["share repainted"] = counter.painted / qMax(1, counter.paints);
    QTest::mouseRelease(stage.view.windowHandle(), Qt::LeftButton, Qt::NoModifier, stage.at(grip));
}
BENCHMARK(ItemDragMouseMove1920)->Unit(benchmark::kMillisecond);

void WholeViewRepaint1920(benchmark::State& state)
{
    application();
    Stage stage(QSize(1920, 1080));
    auto editor = stage.newEditor();
    editor->edit(stage.clip);
    QApplication::sendPostedEvents();
    for (auto _ : state)
        stage.view.viewport()->repaint();
}
BENCHMARK(WholeViewRepaint1920)->Unit(benchmark::kMillisecond);

} // namespace
