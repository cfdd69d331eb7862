// The timeline view's work inside every scroll or drag frame (16 ms at 60 frames per second): painting the ruler
// across a 1920-pixel panel at the coarsest and the finest zoom step, and levelling 1,000 overlapping items of a
// multi-level lane. Each should stay well under 4 ms.
// Showing a project of 1,000 clips: binding the timeline (every clip item built and placed) with the first paint of a
// 1920 x 400 view should stay under 200 ms, and one zoom step (new scale, repaint) under a frame, 16 ms.
// Editing it with the mouse: a move step of a drag or of a trim with its repaint under a frame, a drop under 100 ms.
// Walking it with the arrow keys and dragging files over it: a step under a frame; scanning a dropped folder of 1,000
// files under 100 ms. The edits of a timeline of 10,000 clips (a trim near its start, a drag, and the undo of each)
// measure the scene with the timeline controller, for comparisons.
#include "ClipMoveController.h"
#include "DropStage.h"
#include "GraphicsItemLeveler.h"
#include "PanelStage.h"
#include "ResizeDecoration.h"
#include "SceneStage.h"
#include "TimelineRuler.h"
#include "TimelineUtils.h"

#include "OffscreenApplication.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using TestSupport::offscreenApplication;

// Zoom steps of the panel: 0 shows an hour per 100 pixels, 27 shows 40 ms.
void RulerPaint1920(benchmark::State& state)
{
    offscreenApplication();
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

// 1,000 items of 5000 ms every 1000 ms, so that each overlaps the next four. `levelled`: they stand on five levels
// as a lane keeps them, and one more item is dropped onto level 0 over them (the fixed item), as a drag or a drop
// does in every frame. Otherwise all stand on level 0: the push cascade then makes one level per item, which is the
// worst case of the leveler.
void levelThousand(benchmark::State& state, bool levelled)
{
    offscreenApplication();
    QGraphicsScene scene;
    std::vector<QGraphicsItem*> items;
    for (int i = 0; i < 1000; ++i) {
        QGraphicsRectItem* item = scene.addRect(0, 0, 5000, 20, Qt::NoPen);
        item->setPos(i * 1000, 0);
        items.push_back(item);
    }
    QGraphicsRectItem* dropped = scene.addRect(0, 0, 3000, 20, Qt::NoPen);
    dropped->setPos(500500, 0);
    QGraphicsItem* fixed = levelled ? dropped : items[500];
    std::size_t levelCount = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GraphicsItemLeveler::Levels levels;
        for (int i = 0; i < 1000; ++i)
            levels[levelled ? i % 5 : 0].insert(items[i]);
        if (levelled)
            levels[0].insert(dropped);
        state.ResumeTiming();
        GraphicsItemLeveler::activate(levels, fixed);
        levelCount = levels.size();
        benchmark::DoNotOptimize(levelCount);
    }
    state.counters["levels"] = static_cast<double>(levelCount);
}

void LevelerActivate1000OverlappingLevelled(benchmark::State& state)
{
    levelThousand(state, true);
}
BENCHMARK(LevelerActivate1000OverlappingLevelled)->Unit(benchmark::kMillisecond);

void LevelerActivate1000OverlappingOneLevel(benchmark::State& state)
{
    levelThousand(state, false);
}
BENCHMARK(LevelerActivate1000OverlappingOneLevel)->Unit(benchmark::kMillisecond);

// 1,000 clips through the timeline controller: 300 video clips of 4 s with their own audio (a transition after every
// tenth), 200 titles on up to three levels and 200 free audio clips.
struct ThousandClips
{
    ThousandClips()
    {
        using namespace TimelineTest;
        world.editor.edit(world.timeline, [this](Object& e) {
            for (int i = 0; i < 300; ++i) {
                Clip* video = world.clipIn(e, { VideoTrack, i * 4000LL, 4000 });
                e.addLink(video, world.clipIn(e, { VideoAudioTrack, i * 4000LL, 4000 }), 0);
            }
            for (int i = 0; i < 200; ++i) {
                world.clipIn(e, { TitleTrack, i * 5000LL + (i % 3) * 1000, 6000 });
                world.clipIn(e, { FreeAudioTrack, i * 6000LL, 5000 });
            }
        });
        TimelineTest::ControllerWorld::settle();
    }
    TimelineTest::ControllerWorld world;
};

ThousandClips& thousandClips()
{
    offscreenApplication();
    static ThousandClips project;
    return project;
}

struct ShownTimeline
{
    ShownTimeline()
    {
        TimelineViewTest::useTestLook(view);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setTransformationAnchor(QGraphicsView::NoAnchor);
        view.resize(1920, 400);
        view.setScene(scene);
        scene->setScaleFactor(50);
        scene->setLeftHeaderSpace(120);
    }
    // First, so that a benchmark run alone (--benchmark_filter) has its application before the view.
    QApplication& app = offscreenApplication();
    TimelineGraphicsView view;
    TimelineScene* scene = new TimelineScene(&view);
    QImage target { 1920, 400, QImage::Format_ARGB32_Premultiplied };
};

void BindThousandClipsAndFirstPaint1920x400(benchmark::State& state)
{
    const Timeline::Object* timeline = thousandClips().world.timeline;
    std::size_t items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<ShownTimeline>();
        state.ResumeTiming();
        shown->scene->setTimeline(timeline);
        shown->view.QWidget::render(&shown->target);
        state.PauseTiming();
        items = static_cast<std::size_t>(shown->scene->clipItemMap().size());
        shown.reset();
        TimelineTest::ControllerWorld::settle();
        state.ResumeTiming();
    }
    state.counters["clip items"] = static_cast<double>(items);
}
BENCHMARK(BindThousandClipsAndFirstPaint1920x400)->Unit(benchmark::kMillisecond)->Iterations(10);

void ZoomStepOverThousandClips(benchmark::State& state)
{
    ShownTimeline shown;
    shown.scene->setTimeline(thousandClips().world.timeline);
    shown.view.QWidget::render(&shown.target);
    bool finer = false;
    for (auto _ : state) {
        finer = !finer;
        shown.scene->setScaleFactor(finer ? 30 : 50);
        shown.view.QWidget::render(&shown.target);
        benchmark::DoNotOptimize(shown.target.bits());
    }
    shown.scene->setTimeline(nullptr);
    TimelineTest::ControllerWorld::settle();
}
BENCHMARK(ZoomStepOverThousandClips)->Unit(benchmark::kMillisecond);

// One frame of a drag and of a trim over the 1,000 clips, and one drop. Mouse events go to the view's viewport as the
// platform delivers them, at 50 ms per pixel: a move step of a dragged video clip (the placeholder search over the
// video lane, the followers, the repaint) and of a trim of a video clip's end (own audio following, slaves faded,
// repaint) should each stay under a frame, 16 ms; a drop (the export, the controller's change, the redraw) under
// 100 ms.
struct GestureOverThousandClips
{
    explicit GestureOverThousandClips(const Timeline::Object* timeline = thousandClips().world.timeline)
    {
        QApplication::setStartDragDistance(10);
        QPixmap handle(6, 20);
        handle.fill(Qt::yellow);
        shown.view.setRightResizeHandle(handle);
        shown.view.setLeftResizeHandle(handle);
        shown.view.show();
        shown.scene->setTimeline(timeline);
        shown.view.QWidget::render(&shown.target);
    }
    ~GestureOverThousandClips()
    {
        shown.scene->setTimeline(nullptr);
        TimelineTest::ControllerWorld::settle();
    }
    void send(QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QWidget* viewport = shown.view.viewport();
        QMouseEvent event(type, pos, viewport->mapTo(viewport->window(), pos), viewport->mapToGlobal(pos), button,
            buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }
    void press(const QPoint& pos) { send(QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton); }
    void move(const QPoint& pos) { send(QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
    void release(const QPoint& pos) { send(QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton); }
    // The view point in the middle of the third video clip (8 s to 12 s).
    QPoint onThirdClip() const { return shown.view.mapFromScene(QPointF(10000, 37)); }
    void paint()
    {
        shown.view.QWidget::render(&shown.target);
        benchmark::DoNotOptimize(shown.target.bits());
    }

    ShownTimeline shown;
};

void DragStepOverThousandClips(benchmark::State& state)
{
    GestureOverThousandClips stage;
    const QPoint from = stage.onThirdClip();
    stage.press(from);
    stage.move(from + QPoint(20, 0));
    bool right = false;
    for (auto _ : state) {
        right = !right;
        stage.move(from + QPoint(right ? 40 : 30, 0));
        stage.paint();
    }
    state.counters["dragging"] = stage.shown.scene->editInProgress();
    stage.shown.scene->moveController()->abortDrag();
    stage.release(from + QPoint(30, 0));
}
BENCHMARK(DragStepOverThousandClips)->Unit(benchmark::kMillisecond);

void TrimStepOverThousandClips(benchmark::State& state)
{
    GestureOverThousandClips stage;
    const QPoint clip = stage.onThirdClip();
    stage.press(clip);
    stage.release(clip);
    TimelineScene::ResizeDecoration* trims = stage.shown.scene->resizeDecoration();
    const QPoint from = stage.shown.view.mapFromScene(trims->rightHandle()->scenePos()) + QPoint(3, 10);
    stage.press(from);
    bool left = false;
    for (auto _ : state) {
        left = !left;
        stage.move(from - QPoint(left ? 10 : 5, 0));
        stage.paint();
    }
    state.counters["trimming"] = trims->resizeInProgress();
    trims->cancelResize();
    stage.release(from);
}
BENCHMARK(TrimStepOverThousandClips)->Unit(benchmark::kMillisecond);

// Each drop moves the third clip one slot to the right or back again, so that the project stays as it was.
void DropOverThousandClips(benchmark::State& state)
{
    GestureOverThousandClips stage;
    bool right = false;
    for (auto _ : state) {
        state.PauseTiming();
        right = !right;
        const QPoint from = stage.shown.view.mapFromScene(QPointF(right ? 10000 : 14000, 37));
        const QPoint to = from + QPoint(right ? 90 : -90, 0);
        stage.press(from);
        for (int i = 1; i <= 4; ++i)
            stage.move(from + (to - from) * i / 4);
        state.ResumeTiming();
        stage.release(to);
        stage.paint();
    }
}
BENCHMARK(DropOverThousandClips)->Unit(benchmark::kMillisecond)->Iterations(20);

// The edits of a long timeline: 10,000 clips, 5,000 video clips of a second each with their own audio. The release of
// a trim of the first clip's end half a second to the left (every later clip and its audio shift, the export, the
// controller's change and its echo in the scene) and the undo of it, and the release of a drag of the second clip past
// the next two and its undo; each undo is the change back to the timeline before, as the project's history sends it.
// Timed from the release (or the undo's change) to the end of the deferred work, with a repaint.
struct TenThousandClips
{
    TenThousandClips()
    {
        using namespace TimelineTest;
        world.editor.edit(world.timeline, [this](Object& e) {
            for (int i = 0; i < 5000; ++i) {
                Clip* video = world.clipIn(e, { VideoTrack, i * 1000LL, 1000 });
                e.addLink(video, world.clipIn(e, { VideoAudioTrack, i * 1000LL, 1000 }), 0);
            }
        });
        TimelineTest::ControllerWorld::settle();
    }
    TimelineTest::ControllerWorld world;
};

struct EditOverTenThousandClips : GestureOverThousandClips
{
    EditOverTenThousandClips()
        : GestureOverThousandClips(project().world.timeline)
    { }
    static TenThousandClips& project()
    {
        offscreenApplication();
        static TenThousandClips clips;
        return clips;
    }
    QPoint at(double ms) const { return shown.view.mapFromScene(QPointF(ms, 37)); }
    // The change back to `before`, as an undo sends it.
    void undo(const Timeline::Object& before)
    {
        project().world.editor.edit(project().world.timeline, [&before](Timeline::Object& e) { e = before; });
        settle();
    }
    static void settle() { TimelineTest::ControllerWorld::settle(); }
};

void TrimAndUndoOverTenThousandClips(benchmark::State& state)
{
    EditOverTenThousandClips stage;
    const Timeline::Object before = *EditOverTenThousandClips::project().world.timeline;
    double trimmed = 0;
    double undos = 0;
    for (auto _ : state) {
        stage.press(stage.at(500));
        stage.release(stage.at(500));
        TimelineScene::ResizeDecoration* trims = stage.shown.scene->resizeDecoration();
        const QPoint from = stage.shown.view.mapFromScene(trims->rightHandle()->scenePos()) + QPoint(3, 10);
        stage.press(from);
        stage.move(from - QPoint(5, 0));
        stage.move(from - QPoint(10, 0));
        QElapsedTimer timer;
        timer.start();
        stage.release(from - QPoint(10, 0));
        stage.settle();
        stage.paint();
        const double trim = timer.nsecsElapsed() / 1e6;
        timer.restart();
        stage.undo(before);
        stage.paint();
        const double undo = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime((trim + undo) / 1e3);
        trimmed += trim;
        undos += undo;
    }
    state.counters["trim ms"] = trimmed / double(state.iterations());
    state.counters["undo ms"] = undos / double(state.iterations());
}
BENCHMARK(TrimAndUndoOverTenThousandClips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void DropAndUndoOverTenThousandClips(benchmark::State& state)
{
    EditOverTenThousandClips stage;
    const Timeline::Object before = *EditOverTenThousandClips::project().world.timeline;
    double drops = 0;
    double undos = 0;
    for (auto _ : state) {
        const QPoint from = stage.at(1500);
        const QPoint to = stage.at(3600);
        stage.press(from);
        for (int i = 1; i <= 8; ++i)
            stage.move(from + (to - from) * i / 8);
        QElapsedTimer timer;
        timer.start();
        stage.release(to);
        stage.settle();
        stage.paint();
        const double drop = timer.nsecsElapsed() / 1e6;
        timer.restart();
        stage.undo(before);
        stage.paint();
        const double undo = timer.nsecsElapsed() / 1e6;
        state.SetIterationTime((drop + undo) / 1e3);
        drops += drop;
        undos += undo;
    }
    state.counters["drop ms"] = drops / double(state.iterations());
    state.counters["undo ms"] = undos / double(state.iterations());
}
BENCHMARK(DropAndUndoOverTenThousandClips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Keyboard steps and file drags over the same 1,000 clips, shown with the playback marker in their composition: an
// arrow-key step (the next clip found, selected in the scene and the model, the playhead moved to it, the deferred
// selection work done, the repaint) and one move step of a drag of files from another program (the drag test, the
// playhead following the pointer, the repaint) should each stay under a frame, 16 ms.
// The playback marker of the 1,000 clips' composition, hung in once and kept for the run.
TimelineViewTest::MarkerOwner& playheadOfThousandClips()
{
    static auto* markers = [] {
        auto* owner = new TimelineViewTest::MarkerOwner();
        owner->attach(thousandClips().world.timeline->composition);
        return owner;
    }();
    return *markers;
}

struct PlayheadOverThousandClips : GestureOverThousandClips
{
    PlayheadOverThousandClips()
        : markers(playheadOfThousandClips())
    { }
    ~PlayheadOverThousandClips() { shown.scene->clearSelection(); }
    TimelineViewTest::MarkerOwner& markers;
};

void ArrowKeyStepOverThousandClips(benchmark::State& state)
{
    PlayheadOverThousandClips stage;
    stage.shown.view.setFocus();
    const auto key = [&](Qt::Key which) {
        QKeyEvent press(QEvent::KeyPress, which, Qt::NoModifier);
        QApplication::sendEvent(&stage.shown.view, &press);
        TimelineTest::ControllerWorld::settle();
    };
    key(Qt::Key_Right); // the first clip in sight
    key(Qt::Key_Right);
    bool right = false;
    for (auto _ : state) {
        right = !right;
        key(right ? Qt::Key_Right : Qt::Key_Left);
        stage.paint();
    }
    state.counters["selected"] = static_cast<double>(stage.shown.scene->selectedItems().size());
    state.counters["playhead ms"] = static_cast<double>(stage.markers.marker.position);
}
BENCHMARK(ArrowKeyStepOverThousandClips)->Unit(benchmark::kMillisecond);

void FileDragStepOverThousandClips(benchmark::State& state)
{
    PlayheadOverThousandClips stage;
    QTemporaryDir folder;
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(folder.path() + "/first.mp4"), QUrl::fromLocalFile(folder.path()) });
    stage.shown.scene->setSupportedFileExtensions({ "*.mp4", "*.png", "*.wav" });
    const auto drag = [&](QEvent::Type type, double x) {
        return TimelineViewTest::sendDrag(stage.shown.scene, type, &files, QPointF(x, 37), nullptr);
    };
    drag(QEvent::GraphicsSceneDragEnter, 10000);
    bool right = false;
    bool accepted = true;
    for (auto _ : state) {
        right = !right;
        accepted = drag(QEvent::GraphicsSceneDragMove, right ? 10500 : 10000) && accepted;
        stage.paint();
    }
    drag(QEvent::GraphicsSceneDragLeave, 10000);
    state.counters["accepted"] = accepted;
    state.counters["playhead ms"] = static_cast<double>(stage.markers.marker.position);
}
BENCHMARK(FileDragStepOverThousandClips)->Unit(benchmark::kMillisecond);

// A folder of 1,000 files dropped on the timeline: the scan that turns it into the paths to add (800 media files in
// mixed case, the folder's own 720 first, then the 80 of its subfolder; the 200 others skipped) should stay under
// 100 ms. `find` with the same patterns runs over the same folder in the same run for comparison.
const QTemporaryDir& thousandFiles()
{
    static QTemporaryDir root;
    static bool made = false;
    if (made)
        return root;
    const char* const names[] = { "clip%1.mp4", "PHOTO%1.PNG", "Voice%1.Wav", "notes%1.txt", "take%1.MP4" };
    QDir().mkpath(root.path() + "/more");
    for (int i = 0; i < 1000; ++i) {
        const QString folder = i < 900 ? root.path() : root.path() + "/more";
        QFile file(folder + '/' + QString(names[i % 5]).arg(i));
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the benchmark folder");
    }
    made = true;
    return root;
}

void ScanDroppedFolderOfThousandFiles(benchmark::State& state)
{
    offscreenApplication();
    const QString root = thousandFiles().path();
    const QStringList patterns { "*.mp4", "*.png", "*.wav" };
    QMimeData drop;
    drop.setUrls({ QUrl::fromLocalFile(root) });
    QStringList found;
    for (auto _ : state) {
        found = TimelineUtils::droppedFiles(&drop, patterns);
        benchmark::DoNotOptimize(found);
    }
    state.counters["files"] = found.size();

    QProcess find;
    QElapsedTimer timer;
    timer.start();
    find.start("find",
        { root, "-mindepth", "1", "-name", ".*", "-prune", "-o", "-type", "f", "(", "-iname", "*.mp4", "-o", "-iname",
            "*.png", "-o", "-iname", "*.wav", ")", "-print" });
    if (find.waitForFinished(60000) && find.exitCode() == 0) {
        const double findMs = timer.nsecsElapsed() / 1e6;
        state.counters["find ms"] = findMs;
        state.counters["find files"] = QString::fromUtf8(find.readAllStandardOutput()).count('\n');
    }
}
BENCHMARK(ScanDroppedFolderOfThousandFiles)->Unit(benchmark::kMillisecond);

} // namespace
