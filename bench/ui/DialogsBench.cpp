// Two edits of the main window's dialogs over large projects, with the real timeline and project state controllers:
// an inspector speed change applied to 1,000 selected clips, against a budget of 100 ms, and a slideshow with random
// stock transitions over 1,000 still pictures, against a budget of 1 s.
#include "DialogWorld.h"
#include "OffscreenApplication.h"

#include "ClipPropertiesInspector.h"
#include "SlideshowMaster.h"

#include <QComboBox>
#include <QSlider>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <chrono>

namespace {

using namespace DialogTest;

constexpr int clipCount = 1000;

void application()
{
    TestSupport::offscreenApplication();
    FLAGS_minloglevel = google::WARNING;
}

// Counts the changes of one timeline.
class ChangeCounter : public Timeline::View
{
public:
    explicit ChangeCounter(const Timeline::Object* timeline)
        : Message::Details::Agent("Bench::ChangeCounter", false)
    {
        timelineObserve(timeline);
    }
    int changes = 0;

protected:
    void timelineChanged(const Object*, const Object*) override { ++changes; }
};

// Each iteration moves the speed slider of an open inspector over 1,000 selected video clips and times the pass of
// the event loop in which the inspector's wait ran out: the apply, the timeline controller's change and the refill.
void BM_InspectorSpeedChange(benchmark::State& state)
{
    application();
    DialogWorld world;
    Timeline::ClipSet clips;
    world.edit([&](Object& e) {
        for (int i = 0; i < clipCount; ++i)
            clips.insert(world.clipIn(e, { VideoTrack, i * 4000LL, 4000 }, false, 8000));
    });
    if (world.timeline->clips.size() != static_cast<std::size_t>(clipCount))
        state.SkipWithError("the timeline did not take every clip");
    ChangeCounter counter(world.timeline);
    ClipPropertiesInspector inspector;
    inspector.setTimeline(world.timeline);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        auto* speed = dialog->findChild<QSlider*>("speed");
        int position = 0;
        for (auto _ : state) {
            position = position == 30 ? -30 : 30;
            const int before = counter.changes;
            speed->setValue(position);
            double seconds = 0;
            while (counter.changes == before) {
                const auto start = std::chrono::steady_clock::now();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                if (counter.changes != before)
                    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            }
            state.SetIterationTime(seconds);
        }
        dialog->reject();
    });
    poll.start(5);
    inspector.showInspector(clips);
    state.counters["clips"] = double(clips.size());
    state.counters["budget_ms"] = 100;
}
BENCHMARK(BM_InspectorSpeedChange)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);

// Each iteration accepts the slideshow wizard with random transitions over 1,000 still pictures: the new slide
// lengths, every transition taken off, and one copy of a drawn stock transition per clip attached by the controller.
void BM_RandomSlideshow(benchmark::State& state)
{
    application();
    DialogWorld world;
    StockTransitions stock;
    world.edit([&](Object& e) {
        for (int i = 0; i < clipCount; ++i)
            world.clipIn(e, { VideoTrack, i * 4000LL, 4000 }, true, 4000);
    });
    if (world.timeline->clips.size() != static_cast<std::size_t>(clipCount))
        state.SkipWithError("the timeline did not take every clip");
    for (auto _ : state) {
        SlideshowMaster wizard;
        wizard.setTimeline(world.timeline);
        wizard.findChild<QComboBox*>("transitions")->setCurrentIndex(0);
        wizard.accept();
        state.PauseTiming();
        world.settle();
        state.ResumeTiming();
    }
    std::size_t withTransition = 0;
    for (const auto& entry : world.timeline->clips)
        withTransition += entry.first->transition != nullptr;
    state.counters["clips"] = double(world.timeline->clips.size());
    state.counters["with_transition"] = double(withTransition);
    state.counters["budget_ms"] = 1000;
}
BENCHMARK(BM_RandomSlideshow)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
