// What the player of the main window shows: the preview of the transition or the title picked in the workspace, built
// by the program's preview controllers on the sample pictures, and the project again at the playhead it had before
// the first preview; and the voice-over mode from the count-down to the end of a recording.
#include "MainWindowStage.h"

#include "Action/ControlAvailabilityController.h"
#include "PlayerControlPanel.h"

#include "Capture/CountDown.h"
#include "Composition/Object.h"
#include "Composition/Range.h"
#include "Message/View.h"
#include "Preview/View.h"

#include <algorithm>

namespace MainWindowTest {
namespace {

// Picks an item in a collection as the workspace does: sets or clears a preview record's target.
template <class T> class Picker : public Preview::View<T>
{
public:
    explicit Picker(const Preview::Object<T>* record)
        : Message::Details::Agent("Test::Picker", false)
        , record(record)
    {
        this->previewObserve(record);
    }
    void pick(const T* target)
    {
        auto chain = this->previewChange(record);
        chain.value->target = target;
    }

private:
    const Preview::Object<T>* record;
};

TEST(PreviewProviders, PreviewsPlayAndTheProjectComesBackAtItsFirstSavedPosition)
{
    WindowStage stage;
    stage.window->show();
    const QString file = stage.path("preview.mp4");
    ASSERT_TRUE(QFile::copy(movie("preview-project.mp4", 3), file));
    ASSERT_TRUE(stage.addFiles({ file }, 2));
    const Composition::Object* project = stage.timeline().composition;
    ASSERT_TRUE(runUntil([&] { return project->range && project->range->to >= 2900 && project->marker; }));
    PlayerControlPanel* panel = stage.form().playerControlPanel;
    panel->seekTo(1500);
    ASSERT_TRUE(runUntil([&] { return panel->currentPosition() == 1500; }));

    const auto* transitions = stage.window->transitionPreview()->record();
    const auto* titles = stage.window->overlayPreview()->record();
    EXPECT_EQ(transitions->duration, 2000);
    EXPECT_EQ(transitions->files.size(), 2u);
    EXPECT_EQ(titles->duration, 10000);
    EXPECT_EQ(titles->files.size(), 1u);
    Picker<Transition::Object> transitionPicker(transitions);
    Picker<Overlay::Preset> titlePicker(titles);
    Transition::Object transition;
    Overlay::Preset title;

    // A preview publishes its composition with the change that picks once its samples have opened (a pick before
    // shows nothing until the next): on a loaded machine they may still be opening, so wait for them first.
    const auto opened = [](const auto* record) {
        return std::all_of(record->files.begin(), record->files.end(), [](const auto* file) { return file->isOpened; });
    };
    ASSERT_TRUE(runUntil([&] { return opened(transitions) && opened(titles); }));
    transitionPicker.pick(&transition);
    ASSERT_TRUE(runUntil(
        [&] { return transitions->composition && stage.window->shownComposition() == transitions->composition; }));
    EXPECT_FALSE(stage.window->availability()->conditionEnabled("selection")) << "no editing while a preview shows";
    // Straight on to a title: the saved playhead stays the project's.
    titlePicker.pick(&title);
    ASSERT_TRUE(
        runUntil([&] { return titles->composition && stage.window->shownComposition() == titles->composition; }));
    transitionPicker.pick(nullptr);
    titlePicker.pick(nullptr);
    ASSERT_TRUE(runUntil([&] { return stage.window->shownComposition() == project; }));
    EXPECT_TRUE(stage.window->availability()->conditionEnabled("selection"));
    ASSERT_TRUE(runUntil([&] { return panel->currentPosition() == 1500; })) << panel->currentPosition();
    EXPECT_TRUE(project->marker->user);
}

// A count-down and a recording of the test's own.
class Recorder : public Message::View<Capture::CountDown>, public Message::View<Capture::Audio>
{
public:
    Recorder()
        : Message::Details::Agent("Test::Recorder", false)
    { }
    void countDown(bool on)
    {
        if (on)
            Message::View<Capture::CountDown>::doAdd(&count, true);
        else
            Message::View<Capture::CountDown>::doRemove(&count);
    }
    void record(Capture::Audio::State state)
    {
        if (!Message::View<Capture::Audio>::isOwned(&audio)) {
            Message::View<Capture::Audio>::doAdd(&audio, true);
        }
        auto chain = Message::View<Capture::Audio>::change(&audio);
        chain.value->state = state;
    }
    ~Recorder() override
    {
        if (Message::View<Capture::Audio>::isOwned(&audio))
            Message::View<Capture::Audio>::doRemove(&audio);
    }
    Capture::CountDown count;
    Capture::Audio audio;
};

TEST(PreviewProviders, VoiceOverModeRunsFromTheCountDownToTheEndOfTheRecording)
{
    WindowStage stage;
    Action::ControlAvailabilityController* availability = stage.window->availability();
    ASSERT_TRUE(availability->conditionEnabled("fullscreen"));
    Recorder recorder;
    recorder.countDown(true);
    EXPECT_FALSE(availability->conditionEnabled("fullscreen")) << "the count-down starts the mode";
    recorder.record(Capture::Audio::State::Recording);
    recorder.countDown(false);
    EXPECT_FALSE(availability->conditionEnabled("fullscreen")) << "a recording keeps it";
    recorder.record(Capture::Audio::State::Idle);
    EXPECT_TRUE(availability->conditionEnabled("fullscreen"));
    recorder.countDown(true);
    recorder.countDown(false);
    EXPECT_TRUE(availability->conditionEnabled("fullscreen")) << "a count-down without a recording ends it";
}

} // namespace
} // namespace MainWindowTest
