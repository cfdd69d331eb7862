// The clip properties inspector over the real timeline and project state controllers, run modally: live edits that
// Cancel takes back without an undo step, OK as one undo step, an edit still pending at OK, the speed scale, the
// enhancement flags over several clips, own-sound selections, the transition inspector with its removal and its
// Restore Defaults, and openings on odd selections.
#include "DialogRun.h"
#include "DialogWorld.h"

#include "ClipPropertiesInspector.h"

#include "Effect/AutoEnhance.h"
#include "State/View.h"
#include "Transition/Object.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace DialogTest {
namespace {

// Sends undo and redo as the main window does.
class Undoer : public State::View<Timeline::Object>
{
public:
    Undoer()
        : Message::Details::Agent("Test::Undoer", false)
    { }
    void undo(const Timeline::Object* timeline)
    {
        publish(State::UndoRedo<Timeline::Object>(timeline, State::UndoRedo<Timeline::Object>::Undo));
    }
};

const Effect::AutoEnhance* enhanceOf(const Clip* clip, int* count = nullptr)
{
    const Effect::AutoEnhance* found = nullptr;
    int n = 0;
    for (const Effect::Object* effect : clip->effects) {
        if (effect && effect->id == Effect::AutoEnhance::ID) {
            ++n;
            if (!found)
                found = dynamic_cast<const Effect::AutoEnhance*>(effect);
        }
    }
    if (count)
        *count = n;
    return found;
}

// The timeline by content, clip by clip in track and time order (undo gives clips new addresses).
std::string describe(const Timeline::Object* timeline)
{
    std::map<std::pair<int, long long>, std::string> lines;
    for (const auto& [clip, t] : timeline->clips) {
        std::ostringstream line;
        line << "track " << t.track << " at " << t.timestamp << " src " << t.sourcePosition << "+" << t.sourceDuration
             << " dur " << t.duration << " tr " << t.transitionDuration << " volume " << clip->volume << " transition "
             << (clip->transition ? clip->transition->tag : "-");
        if (const Effect::AutoEnhance* e = enhanceOf(clip))
            line << " enhance " << e->magicEnhance << e->autoContrast << e->autoSaturation << e->autoWhiteBalance;
        lines[{ t.track, t.timestamp }] = line.str();
    }
    std::string text;
    for (const auto& [key, line] : lines)
        text += line + "\n";
    return text;
}

class Inspector : public testing::Test
{
protected:
    Inspector()
    {
        world.edit([&](Object& e) {
            v1 = world.clipIn(e, { VideoTrack, 0, 4000 }, false, 10000);
            a1 = world.clipIn(e, { VideoAudioTrack, 0, 4000 }, false, 10000);
            v2 = world.clipIn(e, { VideoTrack, 4000, 3000 }, false, 10000);
            a2 = world.clipIn(e, { VideoAudioTrack, 4000, 3000 }, false, 10000);
            image = world.clipIn(e, { VideoTrack, 7000, 4000 }, true, 4000);
            music = world.clipIn(e, { FreeAudioTrack, 0, 5000 }, false, 20000);
            l1 = world.clipIn(e, { VideoTrack, 11000, 8000 }, false, 20000);
            la1 = world.clipIn(e, { VideoAudioTrack, 11000, 8000 }, false, 20000);
            l2 = world.clipIn(e, { VideoTrack, 19000, 8000 }, false, 20000);
            e.addLink(l1, la1, 0);
            e.addLink(v1, a1, 0);
            e.addLink(v2, a2, 0);
        });
        inspector.setTimeline(world.timeline);
    }

    template <class W> W* child(const char* name) const { return inspector.findChild<W*>(name); }
    // Adds a transition at the end of a video-track clip.
    void addTransition(const Clip* clip, long long duration, const char* tag = "transition_fade")
    {
        auto* transition = new Transition::Object;
        transition->id = 1;
        transition->tag = tag;
        world.editor.send(Timeline::TransitionAddRequest(world.timeline, clip, transition, duration));
        world.settle();
    }
    void enhance(const Clip* clip, bool magic, bool contrast)
    {
        world.editClip(clip, [&](Clip& c) {
            auto* effect = new Effect::AutoEnhance;
            effect->magicEnhance = magic;
            effect->autoContrast = contrast;
            c.effects.push_back(effect);
        });
    }
    Shown open(const Timeline::ClipSet& clips, const ModalDriver::Act& act)
    {
        return drive([&] { inspector.showInspector(clips); }, act);
    }
    // Lets the inspector's 200 ms wait run out, with room for a loaded machine.
    static void applyWait() { QTest::qWait(600); }

    DialogWorld world;
    ClipPropertiesInspector inspector;
    Undoer undoer;
    Clip* v1 = nullptr; // video 0-4000 of a 10 s source, with its own sound a1
    Clip* a1 = nullptr;
    Clip* v2 = nullptr; // video 4000-7000, own sound a2
    Clip* a2 = nullptr;
    Clip* image = nullptr; // still 7000-11000
    Clip* music = nullptr; // free audio 0-5000
    Clip* l1 = nullptr; // video 11000-19000 of a 20 s source, own sound la1: room for transitions
    Clip* la1 = nullptr;
    Clip* l2 = nullptr; // video 19000-27000
};

TEST(InspectorScale, SpeedAndSliderPositions)
{
    const struct
    {
        double speed;
        int value;
    } cases[] = { { 0.1, -100 }, { 0.5, -30 }, { 1.0, 0 }, { 2.0, 30 }, { 10.0, 100 }, { 1.02, 1 }, { 100.0, 100 },
        { 0.0, 0 }, { -2.0, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(ClipPropertiesInspector::speedToValue(c.speed), c.value);
    }
    EXPECT_DOUBLE_EQ(ClipPropertiesInspector::valueToSpeed(-30), std::pow(10.0, -0.3));
    EXPECT_DOUBLE_EQ(ClipPropertiesInspector::valueToSpeed(100), 10.0);
    for (int value = -100; value <= 100; ++value)
        EXPECT_EQ(ClipPropertiesInspector::speedToValue(ClipPropertiesInspector::valueToSpeed(value)), value);
}

TEST_F(Inspector, LiveEditsThenCancelLeaveTheTimelineAndNoUndoStep)
{
    const std::string before = describe(world.timeline);
    const int steps = world.undoSteps();
    const Shown shown = open({ v1, v2 }, [&](QDialog* dialog) {
        child<QSlider>("volume")->setValue(50);
        child<QSlider>("speed")->setValue(-30);
        applyWait();
        // Live: the video clips' own sounds took the volume, the clips the speed.
        EXPECT_EQ(a1->volume, 50);
        EXPECT_EQ(a2->volume, 50);
        EXPECT_EQ(v1->volume, 100);
        EXPECT_EQ(world.at(v1).duration, 7981); // 4000 / 10^-0.3
        EXPECT_EQ(child<QSlider>("speed")->value(), -30); // the refill keeps the position
        EXPECT_EQ(child<QSlider>("speed")->toolTip(), "X 0.50");
        press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(shown.title, "Video Clip Properties");
    EXPECT_EQ(describe(world.timeline), before);
    EXPECT_EQ(world.undoSteps(), steps);
}

TEST_F(Inspector, OkIsOneUndoStepThatUndoesEveryLiveEdit)
{
    const std::string before = describe(world.timeline);
    const int steps = world.undoSteps();
    open({ v1, v2, image }, [&](QDialog* dialog) {
        child<QSlider>("volume")->setValue(250);
        applyWait();
        child<QSlider>("speed")->setValue(30);
        applyWait();
        child<QTimeEdit>("durationEdit")->setTime(QTime(0, 0, 6));
        applyWait();
        press(dialog, QDialogButtonBox::Ok);
    });
    world.settle();
    EXPECT_EQ(a1->volume, 250);
    EXPECT_EQ(world.at(image).duration, 6000);
    EXPECT_EQ(world.at(v2).duration, 1504); // 3000 / 10^0.3
    EXPECT_EQ(world.undoSteps(), steps + 1);
    undoer.undo(world.timeline);
    world.settle();
    EXPECT_EQ(describe(world.timeline), before);
}

TEST_F(Inspector, ADurationTypedJustBeforeOkIsApplied)
{
    const int steps = world.undoSteps();
    const Shown shown = open({ image }, [&](QDialog* dialog) {
        EXPECT_FALSE(child<QWidget>("speedFrame")->isVisible());
        EXPECT_FALSE(child<QWidget>("volumeFrame")->isVisible());
        EXPECT_TRUE(child<QWidget>("durationFrame")->isVisible());
        EXPECT_TRUE(child<QWidget>("videoEffectsFrame")->isVisible());
        EXPECT_EQ(child<QTimeEdit>("durationEdit")->time(), QTime(0, 0, 4));
        child<QTimeEdit>("durationEdit")->setTime(QTime(0, 0, 2, 500));
        QTest::qWait(50);
        press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(world.at(image).duration, 2500);
    world.settle();
    EXPECT_EQ(world.undoSteps(), steps + 1);
    applyWait(); // the wait that was running finds the dialog closed and changes nothing
    EXPECT_EQ(world.at(image).duration, 2500);
    EXPECT_EQ(world.undoSteps(), steps + 1);
}

TEST_F(Inspector, DifferingValuesShowTheirDefaults)
{
    world.edit([&](Object& e) { e.setClipSpeed(v1, 0.5).setClipSpeed(v2, 2.0); });
    world.editClip(a1, [](Clip& c) { c.volume = 30; });
    open({ v1, v2 }, [&](QDialog* dialog) {
        EXPECT_EQ(child<QSlider>("speed")->value(), 1);
        EXPECT_EQ(child<QSlider>("speed")->toolTip(), "X 1.02");
        EXPECT_EQ(child<QSlider>("volume")->value(), 100);
        EXPECT_EQ(child<QSpinBox>("volumeSpinbox")->value(), 100);
        press(dialog, QDialogButtonBox::Cancel);
    });
    open({ v1 }, [&](QDialog* dialog) {
        EXPECT_EQ(child<QSlider>("speed")->value(), -30);
        EXPECT_EQ(child<QSlider>("volume")->value(), 30);
        EXPECT_EQ(child<QSpinBox>("volumeSpinbox")->value(), 30);
        EXPECT_FALSE(child<QWidget>("durationFrame")->isVisible());
        press(dialog, QDialogButtonBox::Cancel);
    });
    // After one apply set both to one position, they count as equal although their placements were rounded apart.
    open({ v1, v2 }, [&](QDialog* dialog) {
        child<QSlider>("speed")->setValue(17);
        applyWait();
        EXPECT_EQ(child<QSlider>("speed")->value(), 17);
        press(dialog, QDialogButtonBox::Ok);
    });
}

TEST_F(Inspector, EnhancementFlagsMergeAndNeverDouble)
{
    Clip* third = nullptr;
    world.edit([&](Object& e) { third = world.clipIn(e, { VideoTrack, 11000, 2000 }); });
    enhance(v1, true, false);
    open({ v1, v2, third }, [&](QDialog* dialog) {
        EXPECT_EQ(child<QCheckBox>("magicEnhanceCheckBox")->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(child<QCheckBox>("contrastCheckBox")->checkState(), Qt::Unchecked);
        child<QCheckBox>("contrastCheckBox")->click();
        EXPECT_EQ(child<QCheckBox>("contrastCheckBox")->checkState(), Qt::Checked);
        applyWait();
        for (const Clip* clip : { (const Clip*)v1, (const Clip*)v2, (const Clip*)third }) {
            int count = 0;
            const Effect::AutoEnhance* effect = enhanceOf(clip, &count);
            ASSERT_NE(effect, nullptr);
            EXPECT_EQ(count, 1);
            EXPECT_TRUE(effect->autoContrast);
            EXPECT_EQ(effect->magicEnhance, clip == v1);
        }
        // The refill counts the new flags: contrast on everywhere, the mixed flag still partial.
        EXPECT_EQ(child<QCheckBox>("contrastCheckBox")->checkState(), Qt::Checked);
        EXPECT_EQ(child<QCheckBox>("magicEnhanceCheckBox")->checkState(), Qt::PartiallyChecked);

        // All boxes off: the effects go.
        child<QCheckBox>("magicEnhanceCheckBox")->setCheckState(Qt::Unchecked);
        child<QCheckBox>("contrastCheckBox")->setCheckState(Qt::Unchecked);
        applyWait();
        for (const Clip* clip : { (const Clip*)v1, (const Clip*)v2, (const Clip*)third })
            EXPECT_EQ(enhanceOf(clip), nullptr);
        press(dialog, QDialogButtonBox::Ok);
    });
}

TEST_F(Inspector, AnOwnSoundSelectionOpensItsVideoClip)
{
    const Shown shown = open({ a2 }, [&](QDialog* dialog) {
        EXPECT_TRUE(child<QWidget>("videoEffectsFrame")->isVisible());
        child<QSlider>("volume")->setValue(80);
        applyWait();
        press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(shown.title, "Video Clip Properties");
    EXPECT_EQ(a2->volume, 80);
    EXPECT_EQ(a1->volume, 100);

    // A free audio clip: the audio page, no enhancement or transition block.
    const Shown audio = open({ music }, [&](QDialog* dialog) {
        EXPECT_EQ(child<QLabel>("volumeLabel")->text(), "Audio volume");
        EXPECT_FALSE(child<QWidget>("videoEffectsFrame")->isVisible());
        child<QSlider>("volume")->setValue(20);
        applyWait();
        press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(audio.title, "Audio Clip Properties");
    EXPECT_EQ(music->volume, 20);
}

TEST_F(Inspector, OddSelectionsAreSafe)
{
    const int steps = world.undoSteps();
    // Nothing selected: the video page with nothing to edit; OK changes nothing.
    open({}, [&](QDialog* dialog) { press(dialog, QDialogButtonBox::Ok); });
    // A clip of no timeline the inspector knows is left out.
    Clip stranger;
    open({ &stranger }, [&](QDialog* dialog) {
        child<QSlider>("volume")->setValue(10);
        applyWait();
        press(dialog, QDialogButtonBox::Ok);
    });
    world.settle();
    EXPECT_EQ(stranger.volume, 100);
    EXPECT_LE(world.undoSteps(), steps + 2);

    // An empty timeline.
    Object* empty = world.editor.addTimeline();
    world.settle();
    inspector.setTimeline(empty);
    drive([&] { inspector.showInspector({}); }, [&](QDialog* dialog) { press(dialog, QDialogButtonBox::Cancel); });
    inspector.setTimeline(world.timeline);
    world.editor.remove(empty);
    world.settle();
}

TEST_F(Inspector, TheTransitionInspectorEditsAndRemovesTheTransition)
{
    addTransition(l1, 1500);
    addTransition(l2, 1000, "transition_wipe");
    ASSERT_NE(l1->transition, nullptr);
    ASSERT_EQ(world.at(l1).transitionDuration, 1500);
    ASSERT_EQ(world.at(l2).transitionDuration, 1000);
    const Shown shown = drive([&] { inspector.showTransitionInspector(l1); },
        [&](QDialog* dialog) {
            EXPECT_FALSE(child<QWidget>("changesToAllLabels")->isVisible());
            EXPECT_FALSE(child<QWidget>("commonPropertiesFrame")->isVisible());
            EXPECT_EQ(child<QLabel>("transitionNameLabel")->text(), "transition_fade");
            EXPECT_EQ(child<QTimeEdit>("transitionDurationEdit")->time(), QTime(0, 0, 1, 500));
            child<QTimeEdit>("transitionDurationEdit")->setTime(QTime(0, 0, 1, 200));
            applyWait();
            EXPECT_EQ(world.at(l1).transitionDuration, 1200);
            EXPECT_EQ(world.at(l2).transitionDuration, 1000);
            // Apply to all: every transition of the project takes the shown duration.
            child<QCheckBox>("applyToAllTransitions")->click();
            applyWait();
            EXPECT_EQ(world.at(l2).transitionDuration, 1200);
            child<QToolButton>("removeTransitionButton")->click();
            // The removal closes the dialog as accepted.
        });
    EXPECT_EQ(shown.title, "Transition Properties");
    EXPECT_EQ(inspector.result(), QDialog::Accepted);
    EXPECT_EQ(l1->transition, nullptr);
    EXPECT_EQ(world.at(l1).transitionDuration, 0);
    ASSERT_NE(l2->transition, nullptr);
}

TEST_F(Inspector, RestoreDefaultsOfTheTransitionInspectorResetsOnlyTheTransition)
{
    world.edit([&](Object& e) { e.setClipSpeed(l1, 2.0); });
    world.editClip(la1, [](Clip& c) { c.volume = 50; });
    enhance(l1, true, true);
    addTransition(l1, 1500);
    const long long spedDuration = world.at(l1).duration;
    drive([&] { inspector.showTransitionInspector(l1); },
        [&](QDialog* dialog) {
            press(dialog, QDialogButtonBox::RestoreDefaults);
            EXPECT_TRUE(dialog->isVisible()); // Restore Defaults does not close
            EXPECT_EQ(child<QTimeEdit>("transitionDurationEdit")->time(), QTime(0, 0, 2));
            press(dialog, QDialogButtonBox::Ok);
        });
    EXPECT_EQ(world.at(l1).transitionDuration, 2000);
    EXPECT_EQ(la1->volume, 50);
    EXPECT_EQ(world.at(l1).duration, spedDuration);
    EXPECT_NE(enhanceOf(l1), nullptr);

    // The clip inspector's Restore Defaults restores all of them.
    world.edit([&](Object& e) { e.clips.at(l1).transitionDuration = 1500; });
    open({ l1 }, [&](QDialog* dialog) {
        press(dialog, QDialogButtonBox::RestoreDefaults);
        EXPECT_EQ(child<QSlider>("speed")->value(), 0);
        EXPECT_EQ(child<QSlider>("volume")->value(), 100);
        press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(world.at(l1).transitionDuration, 2000);
    EXPECT_EQ(la1->volume, 100);
    EXPECT_EQ(world.at(l1).sourceDuration, 20000);
    EXPECT_EQ(enhanceOf(l1), nullptr);
}

// Input as the window system delivers it: clicks at a point of a control, keys to whatever holds the focus.
void clickAt(QDialog* dialog, QWidget* control, const QPoint& point)
{
    QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, control->mapTo(dialog, point));
}
void keys(QDialog* dialog, std::initializer_list<Qt::Key> pressed)
{
    for (Qt::Key key : pressed)
        QTest::keyClick(dialog->windowHandle(), key);
}
// The dialog active as a window manager makes it, so its focus widget takes the keys.
void activate(QDialog* dialog)
{
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    QApplication::setActiveWindow(dialog);
}
// A point in the text of a time edit, `characters` into it.
QPoint intoText(QTimeEdit* edit, int characters)
{
    auto* line = edit->findChild<QLineEdit*>();
    const int x = QFontMetrics(line->font()).horizontalAdvance(edit->text().left(characters)) + 4;
    return line->mapTo(edit, QPoint(x, line->height() / 2));
}

// Keys change only a control that shows the focus. The opening gives them to none; a click on a slider moves it
// without taking them (a slider here never shows a focus); a click in the volume box gives them to the box, which
// takes a typed volume. Tab never reaches a slider.
TEST_F(Inspector, KeysReachOnlyTheControlThatShowsTheFocus)
{
    const ClipTiming placed = world.at(v1);
    open({ v1 }, [&](QDialog* dialog) {
        activate(dialog);
        auto* speed = child<QSlider>("speed");
        auto* volume = child<QSlider>("volume");
        auto* box = child<QSpinBox>("volumeSpinbox");
        keys(dialog, { Qt::Key_Right, Qt::Key_Up });
        EXPECT_EQ(volume->value(), 100);
        EXPECT_EQ(speed->value(), 0);

        clickAt(dialog, speed, speed->rect().center()); // on the handle: no move
        clickAt(dialog, box, box->rect().center());
        EXPECT_TRUE(box->hasFocus());
        keys(dialog, { Qt::Key_Right, Qt::Key_Right });
        applyWait();
        EXPECT_EQ(speed->value(), 0);
        EXPECT_EQ(world.at(v1), placed) << "the speed changed unasked";

        QTest::keyClick(dialog->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        keys(dialog, { Qt::Key_2, Qt::Key_5, Qt::Key_0 });
        applyWait();
        EXPECT_EQ(box->value(), 250);
        EXPECT_EQ(volume->value(), 250);
        EXPECT_EQ(a1->volume, 250);
        EXPECT_EQ(world.at(v1), placed);

        // Tab goes round the controls that show their focus, never to a slider.
        for (int step = 0; step < 12; ++step) {
            keys(dialog, { Qt::Key_Tab });
            EXPECT_EQ(qobject_cast<QSlider*>(QApplication::focusWidget()), nullptr) << "after " << step + 1 << " Tab";
        }
        press(dialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(world.at(v1), placed);
    EXPECT_EQ(a1->volume, 100);
}

// Milliseconds typed into a duration are kept, also when the apply of another control refills the dialog while the
// user types: the refill used to rewrite the edit's text and drop the digits typed so far.
TEST_F(Inspector, MillisecondsTypedIntoADurationAreKept)
{
    open({ image, v1 }, [&](QDialog* dialog) {
        activate(dialog);
        auto* speed = child<QSlider>("speed");
        auto* edit = child<QTimeEdit>("durationEdit");
        ASSERT_EQ(edit->text(), QStringLiteral("00:00:04.000"));
        // A click on the slider's groove pages it; its apply comes while the user types.
        clickAt(dialog, speed, QPoint(speed->width() - 3, speed->height() / 2));
        clickAt(dialog, edit, intoText(edit, 7)); // the seconds
        keys(dialog, { Qt::Key_Tab }); // on to the milliseconds, selected
        keys(dialog, { Qt::Key_5 });
        applyWait();
        EXPECT_NE(world.at(v1).sourceDuration, 10000) << "the speed was applied meanwhile";
        EXPECT_EQ(edit->text(), QStringLiteral("00:00:04.5"));
        keys(dialog, { Qt::Key_Tab });
        applyWait();
        EXPECT_EQ(world.at(image).duration, 4500);
        press(dialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(world.at(image).duration, 4500);
}

// What the roll back of Cancel refills is no edit of the next opening: opened at once on a clip of speed exactly 2,
// OK kept its placement, where a leftover speed edit rounded it to the slider's nearest position.
TEST_F(Inspector, CancelLeavesNoEditForTheNextOpening)
{
    world.edit([&](Object& e) { e.setClipSpeed(v2, 2.0); });
    const ClipTiming placed = world.at(v2);
    const int steps = world.undoSteps();
    open({ v1 }, [&](QDialog* dialog) {
        child<QSlider>("speed")->setValue(-30);
        applyWait();
        press(dialog, QDialogButtonBox::Cancel);
    });
    open({ v2 }, [&](QDialog* dialog) {
        applyWait();
        press(dialog, QDialogButtonBox::Ok);
    });
    world.settle();
    EXPECT_EQ(world.at(v2), placed);
    EXPECT_EQ(world.undoSteps(), steps);
}

TEST_F(Inspector, ALanguageChangeRestoresTheFormTexts)
{
    open({ music }, [&](QDialog* dialog) {
        EXPECT_EQ(child<QLabel>("speedLabel")->text(), "Audio speed");
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(dialog, &change);
        EXPECT_TRUE(dialog->windowTitle().isEmpty());
        EXPECT_EQ(child<QLabel>("volumeLabel")->text(), "Video volume");
        EXPECT_EQ(child<QLabel>("speedLabel")->text(), "Video speed");
        EXPECT_TRUE(child<QSpinBox>("volumeSpinbox")->prefix().isEmpty());
        press(dialog, QDialogButtonBox::Cancel);
    });
}

} // namespace
} // namespace DialogTest
