// The edit panel over the real timeline and project state controllers: its form, the split at the playhead, the
// quarter turns, the deletion, the properties request, the slideshow and voice-over buttons and the slideshow
// button's highlight.
#include "EditPanel.h"
#include "DropStage.h"
#include "GestureStage.h"

#include <QEvent>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace TimelineViewTest;
using Lines = std::vector<std::string>;

// Pointers to the film's clips, filled in by EditStage. After a deletion they serve only as keys
// to look up in the timeline.
struct PanelFilm
{
    Clip* a = nullptr; // video 0-4000
    Clip* b = nullptr; // video 4000-7000
    Clip* ownB = nullptr; // b's own audio
    Clip* title = nullptr; // linked to a at 500, 1000 long
    // At 15 long, any cut leaves a piece shorter than 10, which the timeline controller does not
    // accept.
    Clip* tiny = nullptr; // free audio 9000-9015
};

// GestureStage with a film, a request log and a panel on the same timeline. The base is built
// first, so the log can subscribe to world.timeline in the initialiser list. Tests choose clips
// with select, click a button and settle before they look at the result.
struct EditStage : GestureStage
{
    EditStage()
        : log(world.timeline)
    {
        // Links need both clips in place, so they come last. Their offsets are the distances
        // between the starts: 4000 - 4000 = 0 for b's audio and 500 - 0 = 500 for the title.
        edit([&](Object& e) {
            f.a = world.clipIn(e, { VideoTrack, 0, 4000 }, false, 10000);
            f.b = world.clipIn(e, { VideoTrack, 4000, 3000 }, false, 10000);
            f.ownB = world.clipIn(e, { VideoAudioTrack, 4000, 3000 }, false, 10000);
            f.title = world.clipIn(e, { TitleTrack, 500, 1000 });
            f.tiny = world.clipIn(e, { FreeAudioTrack, 9000, 15 });
            e.addLink(f.b, f.ownB, 0);
            e.addLink(f.a, f.title, 500);
        });
        markers.attach(world.timeline->composition);
        ControllerWorld::settle();
        // The order fixes the numbers in the log's text: "split 4:10" means tiny, cut 10 after its
        // start.
        log.clips = { f.a, f.b, f.ownB, f.title, f.tiny };
        editPanel.setTimeline(world.timeline);
    }
    // Runs before the members and the base are destroyed, so the panel lets go of the timeline
    // while it still exists.
    ~EditStage() { editPanel.setTimeline(nullptr); }
    // Replaces the selection. Settling after the clearing keeps it from being mixed with the new
    // selection, and settling at the end lets the panel's next action see the new one.
    void select(const std::set<const Clip*>& clips)
    {
        scene()->clearSelection();
        ControllerWorld::settle();
        for (const Clip* clip : clips)
            world.editor.select(clip);
        ControllerWorld::settle();
    }
    QToolButton* button(const char* name) const { return editPanel.findChild<QToolButton*>(name); }

    PanelFilm f;
    RequestLog log;
    EditPanel editPanel;
};

TEST(EditPanel, TheFormHoldsSixButtonsWithTheirTipsAndConditions)
{
    EditPanel panel;
    EXPECT_EQ(panel.size(), QSize(514, 32));
    EXPECT_TRUE(panel.windowTitle().isEmpty());
    const struct
    {
        const char* name;
        const char* toolTip;
        const char* condition;
    } rows[] = {
        { "splitButton", "Split selected video", "split" },
        { "rotateButton", "Rotate selected video", "videoselected" },
        { "deleteButton", "Remove selected video", "selection" },
        { "settingsButton", "Properties of the selected file", "inspector" },
        { "slideShowButton", "Add transitions to all clips", "slideshow" },
        { "voiceOverButton", "Record a voice-over for your movie. Requires at least one clip on the video track.",
            "voiceover" },
    };
    // findChildren lists children in the order they were added, so the index ties each button to
    // its row; the count is asserted first because the loop indexes up to 5.
    const QList<QToolButton*> buttons = panel.findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(buttons[i]->objectName().toStdString(), rows[i].name) << "left to right";
        EXPECT_EQ(buttons[i]->toolTip().toStdString(), rows[i].toolTip);
        EXPECT_EQ(buttons[i]->property("condition").toString().toStdString(), rows[i].condition);
        EXPECT_TRUE(buttons[i]->text().isEmpty());
    }
    EXPECT_EQ(panel.findChild<QToolButton*>("slideShowButton")->property("styleHint").toString(), "normal");
    EXPECT_FALSE(panel.findChild<QToolButton*>("voiceOverButton")->isCheckable());
}

TEST(EditPanel, SplitAsksForEveryClipThePlayheadLiesWellInside)
{
    EditStage stage;
    // The rows run in order on one stage, so a split stays in place for the rows after it. Offsets
    // are the playhead less the clip's start: 9010 - 9000 = 10 is sent, while 4005 - 4000 = 5 is
    // too little and leaves the request empty.
    const struct
    {
        const char* name;
        std::set<const Clip*> selected;
        long long playhead;
        Lines sent;
    } cases[] = {
        { "10 ms inside the start is not enough: an empty request still goes", { stage.f.b }, 4005, { "split" } },
        { "its own audio never", { stage.f.ownB }, 5000, { "split" } },
        { "10 ms before the end is enough", { stage.f.a }, 3990, { "split 0:3990" } },
        { "the tiny clip at its start plus 10", { stage.f.tiny }, 9010, { "split 4:10" } },
        { "a video clip and its own audio", { stage.f.b, stage.f.ownB }, 5000, { "split 1:1000" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stage.select(c.selected);
        stage.markers.moveTo(c.playhead);
        // Drops whatever was logged before, so that only the click's own request is compared.
        stage.log.lines.clear();
        const auto before = shapeOf(stage.timeline());
        stage.button("splitButton")->click();
        ControllerWorld::settle();
        EXPECT_EQ(stage.log.lines, c.sent);
        // The panel asks for this split, but the controller turns it down: 9010 would leave pieces
        // of 10 and 5.
        if (std::string(c.name).rfind("the tiny", 0) == 0)
            EXPECT_EQ(shapeOf(stage.timeline()), before) << "the controller keeps pieces of 10 ms or more";
    }
    // a was split at 3990 and b at 5000 for real.
    EXPECT_EQ(stage.timeline().trackTiming(VideoTrack).size(), 4u);
    for (const auto& line : Audit::check(stage.timeline()))
        ADD_FAILURE() << line;
}

TEST(EditPanel, RotateTurnsEverySelectedClipAQuarterInOneUndoStep)
{
    EditStage stage;
    // Starting at 270 shows the wrap: a further 90 gives 0, not 360.
    stage.world.editor.editClip(stage.f.a, [](Clip& clip) { clip.angle = 270; });
    ControllerWorld::settle();
    stage.select({ stage.f.a, stage.f.title, stage.f.b });
    // Counted after the angle was prepared, so that the preparation does not add to the step
    // expected below.
    const int steps = stage.undoSteps();
    const int changes = stage.world.editor.timelineChanges;
    stage.button("rotateButton")->click();
    ControllerWorld::settle();
    EXPECT_EQ(stage.f.a->angle, 0);
    EXPECT_EQ(stage.f.title->angle, 90) << "whatever the clip's type";
    EXPECT_EQ(stage.f.b->angle, 90);
    EXPECT_EQ(stage.f.ownB->angle, 90) << "selected with its video clip";
    EXPECT_EQ(stage.world.editor.timelineChanges, changes) << "clip changes only";
    EXPECT_EQ(stage.undoSteps(), steps + 1);
    // One undo has to take back the whole turn; b stands for the group.
    stage.undo();
    EXPECT_EQ(stage.f.b->angle, 0);
}

TEST(EditPanel, DeleteTakesTheSelectedClipsOffInOneChange)
{
    EditStage stage;
    stage.select({ stage.f.a, stage.f.tiny });
    // Two clips on different tracks must still add up to one timeline change and one undo step.
    const int changes = stage.world.editor.timelineChanges;
    const int steps = stage.undoSteps();
    stage.button("deleteButton")->click();
    ControllerWorld::settle();
    EXPECT_EQ(stage.world.editor.timelineChanges, changes + 1);
    EXPECT_EQ(stage.timeline().clips.count(stage.f.a), 0u);
    EXPECT_EQ(stage.timeline().clips.count(stage.f.tiny), 0u);
    EXPECT_EQ(stage.undoSteps(), steps + 1);
    // Each line from the audit is a broken rule of the timeline, so the rest must still be
    // consistent once a and tiny are gone.
    for (const auto& line : Audit::check(stage.timeline()))
        ADD_FAILURE() << line;
}

TEST(EditPanel, PropertiesSlideshowAndVoiceOverPassTheirRequestsOn)
{
    EditStage stage;
    std::vector<Timeline::ClipSet> inspector;
    QObject::connect(&stage.editPanel, &EditPanel::requestShowInspector,
        [&](Timeline::ClipSet clips) { inspector.push_back(clips); });
    QSignalSpy slideshow(&stage.editPanel, &EditPanel::slideshowMasterRequested);
    QSignalSpy voiceOver(&stage.editPanel, &EditPanel::voiceOverRequested);

    // Clicked with nothing selected, the button still sends a request, with an empty set. The
    // second click sends the title alone: the clip it is linked to does not come along, unlike b's
    // own audio in the rotation test.
    stage.button("settingsButton")->click();
    stage.select({ stage.f.title });
    stage.button("settingsButton")->click();
    EXPECT_EQ(inspector, (std::vector<Timeline::ClipSet> { {}, { stage.f.title } }));

    stage.button("slideShowButton")->click();
    stage.button("voiceOverButton")->click();
    stage.button("voiceOverButton")->click();
    EXPECT_EQ(slideshow.count(), 1);
    ASSERT_EQ(voiceOver.count(), 2);
    // clicked() reports false for a button that cannot be checked, so the true is not the button's
    // state.
    EXPECT_TRUE(voiceOver.at(0).at(0).toBool());
    EXPECT_TRUE(voiceOver.at(1).at(0).toBool()) << "the button does not toggle";

    QToolButton* slideShowButton = stage.button("slideShowButton");
    stage.editPanel.highlightSlideshowButton();
    EXPECT_EQ(slideShowButton->property("styleHint").toString(), "active");
    stage.editPanel.clearHighlight();
    EXPECT_EQ(slideShowButton->property("styleHint").toString(), "normal");
    // Highlighted again so that the language change has something to reset.
    stage.editPanel.highlightSlideshowButton();
    QEvent languageChange(QEvent::LanguageChange);
    QApplication::sendEvent(&stage.editPanel, &languageChange);
    EXPECT_EQ(slideShowButton->property("styleHint").toString(), "normal") << "the form sets it anew";
}

TEST(EditPanel, WithoutATimelineTheEditsDoNothing)
{
    EditStage stage;
    stage.select({ stage.f.a });
    stage.markers.moveTo(1000);
    // The selection and a playhead inside a would allow a split, so only the missing timeline can
    // stop it. The stage's destructor passes null once more, which the panel has to accept.
    stage.editPanel.setTimeline(nullptr);
    const auto before = shapeOf(stage.timeline());
    std::vector<Timeline::ClipSet> inspector;
    QObject::connect(&stage.editPanel, &EditPanel::requestShowInspector,
        [&](Timeline::ClipSet clips) { inspector.push_back(clips); });
    // Called directly because click() does nothing on a disabled button and would then prove
    // nothing about these methods.
    stage.editPanel.splitCurrent();
    stage.editPanel.rotateSelected();
    stage.editPanel.deleteSelected();
    stage.editPanel.showClipSettings();
    ControllerWorld::settle();
    EXPECT_TRUE(stage.log.lines.empty());
    EXPECT_EQ(shapeOf(stage.timeline()), before);
    EXPECT_EQ(stage.f.a->angle, 0);
    EXPECT_EQ(inspector.size(), 1u) << "the properties request still goes";
}

} // namespace
