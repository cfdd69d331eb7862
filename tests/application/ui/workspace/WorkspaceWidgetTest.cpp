// The workspace: its form, the import buttons' signals, the page changes with the preview targets they clear, the
// binding of the preview records to the collection scenes, the order of its signals, and the way back from the
// voice-over page.
#include "WorkspaceStage.h"

#include "TitleScene.h"
#include "TransitionScene.h"
#include "VoiceOverWidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace WorkspaceTest;
using Title = Overlay::Preset;

// Widgets are looked up by object name through the whole workspace, so isAncestorOf is what ties a
// widget to its page. Renaming a widget in the form fails here even when the screen looks the
// same.
TEST(WorkspaceForm, FourPagesInOrderWithTheirControls)
{
    WorkspaceStage stage;
    auto* stack = stage.child<QStackedWidget>("stack");
    // The stack and its page count are asserted, not expected, because the lines below dereference
    // the stack and its four pages.
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->count(), 4);
    const std::vector<std::string> pages { "addMediaPage", "transitionCollectionPage", "titleCollectionPage",
        "voiceOverPage" };
    // The order is a contract: the page index is also what currentPage() is compared with, so
    // moving a page in the form would make the page constants point at the wrong one.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stack->widget(i)->objectName().toStdString(), pages[std::size_t(i)]);
    EXPECT_EQ(stack->currentIndex(), 0);
    EXPECT_EQ(stage.workspace.currentPage(), WorkspaceWidget::AddMediaPage);
    EXPECT_TRUE(stage.workspace.windowTitle().isEmpty());

    struct Label
    {
        const char* name;
        const char* text;
        int page;
    };
    // findChild matches names exactly, so these strings have to stay letter for letter what the
    // form uses.
    for (const Label& label : { Label { "addMediaLabel", "Import media files", 0 },
             Label { "transitoinCollectionLabel", "Add transitions", 1 },
             Label { "titleCollectionLabel", "Add titles", 2 }, Label { "label_2", "Record audio", 3 } }) {
        SCOPED_TRACE(label.name);
        auto* widget = stage.child<QLabel>(label.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->text(), label.text);
        // A property that was never set reads as an empty string, so a label without its hint
        // fails here.
        EXPECT_EQ(widget->property("styleHint").toString(), "title");
        EXPECT_TRUE(stack->widget(label.page)->isAncestorOf(widget));
    }

    struct Button
    {
        const char* name;
        const char* text;
        const char* toolTip;
        Qt::ToolButtonStyle style;
    };
    // The strings are compared whole, including the space that ends the stock audio tip. A button
    // that shows just its icon can still carry text, as voiceOverButton does, while backButton has
    // none.
    for (const Button& button :
        { Button { "addMediaButton", "Add files", "Add video, audio and image files.", Qt::ToolButtonTextUnderIcon },
            Button {
                "addDirectoryButton", "Add folder", "Add all media files from a folder.", Qt::ToolButtonTextUnderIcon },
            Button { "addStockAudioButton", "Add stock audio", "Select music from our sample audio collection. ",
                Qt::ToolButtonTextUnderIcon },
            Button { "voiceOverButton", "Record Audio",
                "Record a voice-over for your movie. Requires at least one clip on the video track.",
                Qt::ToolButtonIconOnly },
            Button { "backButton", "", "Back", Qt::ToolButtonIconOnly } }) {
        SCOPED_TRACE(button.name);
        auto* widget = stage.child<QToolButton>(button.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->text(), button.text);
        EXPECT_EQ(widget->toolTip(), button.toolTip);
        EXPECT_EQ(widget->toolButtonStyle(), button.style);
    }
    EXPECT_EQ(stage.child<QToolButton>("voiceOverButton")->property("condition").toString(), "voiceover");
    EXPECT_TRUE(stack->widget(1)->isAncestorOf(stage.transitionPanel()));
    EXPECT_TRUE(stack->widget(2)->isAncestorOf(stage.titlePanel()));
    EXPECT_TRUE(stack->widget(3)->isAncestorOf(stage.workspace.voiceOverWidget()));
    EXPECT_EQ(stage.workspace.voiceOverWidget()->objectName(), "voiceOverWidget");
}

// The spies are not cleared between clicks, so the expected counts add up: after the second button
// they are 1, 1, 0. A button that fired a neighbour's signal, or its own twice, would shift a
// later row as well.
TEST(WorkspaceForm, ImportButtonsBecomeOneSignalEach)
{
    WorkspaceStage stage;
    QSignalSpy files(&stage.workspace, &WorkspaceWidget::addFilesRequested);
    QSignalSpy folder(&stage.workspace, &WorkspaceWidget::addDirectoryRequested);
    QSignalSpy stock(&stage.workspace, &WorkspaceWidget::addStockAudioRequested);
    struct Case
    {
        const char* button;
        std::vector<int> counts; // files, folder, stock
    };
    for (const Case& c : { Case { "addMediaButton", { 1, 0, 0 } }, Case { "addDirectoryButton", { 1, 1, 0 } },
             Case { "addStockAudioButton", { 1, 1, 1 } } }) {
        SCOPED_TRACE(c.button);
        QTest::mouseClick(stage.child<QToolButton>(c.button), Qt::LeftButton);
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        EXPECT_EQ((std::vector<int> { files.count(), folder.count(), stock.count() }), c.counts);
    }
    EXPECT_EQ(stage.workspace.currentPage(), WorkspaceWidget::AddMediaPage) << "importing changes no page";
}

// Both previews get a target before the page change, so each row shows what is cleared and what is
// spared. The titles page drops the transition and keeps the title, the media page drops both, and
// the voice-over page drops neither.
TEST(WorkspacePages, APageChangeClearsOnlyTheTargetsOfTheOtherPreviews)
{
    struct Case
    {
        const char* name;
        void (WorkspaceWidget::*go)();
        int page;
        bool transitionCleared;
        bool titleCleared;
    };
    const std::vector<Case> cases {
        { "titles page", &WorkspaceWidget::gotoTitlesPage, 2, true, false },
        { "transitions page", &WorkspaceWidget::gotoTransitionsPage, 1, false, true },
        { "media page", &WorkspaceWidget::gotoAddMediaPage, 0, true, true },
        { "voice-over page", &WorkspaceWidget::gotoVoiceOverPage, 3, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stage for each row starts the request counters at 0 and the workspace on the media
        // page.
        WorkspaceStage stage;
        // This title is not put into the catalogue, so clearing has to work from the record's
        // target alone, without a tile for it.
        const Title* title = stage.titleItems.make("title_picked");
        // Setting a target as the owner is not counted as a request, which the voice-over row
        // confirms by expecting 0. What is counted below therefore comes from the workspace.
        stage.transitionPreview.setTarget(stage.transition(1));
        stage.titlePreview.setTarget(title);
        (stage.workspace.*c.go)();
        EXPECT_EQ(stage.workspace.currentPage(), c.page);
        EXPECT_EQ(stage.transitionPreview.record.target, c.transitionCleared ? nullptr : stage.transition(1));
        EXPECT_EQ(stage.titlePreview.record.target, c.titleCleared ? nullptr : title);
        EXPECT_EQ(stage.transitionPreview.requests, c.transitionCleared ? 1 : 0) << "one change request";
        EXPECT_EQ(stage.titlePreview.requests, c.titleCleared ? 1 : 0);

        // Once cleared, a target is null and another visit sends nothing.
        (stage.workspace.*c.go)();
        // For the titles page the count is still 1 here, not 2: a target that is already null
        // causes no second request.
        EXPECT_EQ(stage.transitionPreview.requests, c.transitionCleared ? 1 : 0);
        EXPECT_EQ(stage.titlePreview.requests, c.titleCleared ? 1 : 0);
    }
}

// Follows a target through the real path: a click on a tile makes the scene request the target on
// the shared record, and a later page change makes the workspace clear that same record.
TEST(WorkspacePages, TheTileClickedIsPreviewedUntilItsPageIsLeft)
{
    WorkspaceStage stage;
    stage.workspace.gotoTransitionsPage();
    TransitionScene* scene = stage.transitionPanel()->transitionScene;
    // Asserted because clickTile dereferences the tile it finds.
    ASSERT_NE(scene->tileOf(stage.transition(0)), nullptr) << "the registration reached the panel's scene";
    stage.clickTile(stage.transitionPanel(), scene, stage.transition(0));
    ASSERT_EQ(stage.transitionPreview.record.target, stage.transition(0)) << "the scene observes the same record";

    // The voice-over page and back keep the transition picked.
    stage.workspace.gotoVoiceOverPage();
    // Neither step clears the transition: the voice-over page clears nothing, and the transitions
    // page clears just the title target.
    stage.workspace.gotoTransitionsPage();
    EXPECT_EQ(stage.transitionPreview.record.target, stage.transition(0));

    stage.workspace.gotoTitlesPage();
    EXPECT_EQ(stage.transitionPreview.record.target, nullptr);
    TitleScene* titles = stage.titlePanel()->titleScene;
    // Takes whichever title comes first, so the test does not depend on how the scene sorts them.
    // front() needs a tile to exist, which the two titles registered by the stage provide.
    const Title* picked = titles->tiles().front()->object();
    stage.clickTile(stage.titlePanel(), titles, picked);
    EXPECT_EQ(stage.titlePreview.record.target, picked);
    stage.workspace.gotoAddMediaPage();
    EXPECT_EQ(stage.titlePreview.record.target, nullptr);
}

// The workspace and the scene each observe the preview record, so rebinding has to replace it in
// both. If one kept the old record, page changes or clicks would still alter a preview that is no
// longer bound.
TEST(WorkspacePreviews, BindingAnotherRecordOrNoneForgetsTheFormerInTheWorkspaceAndTheScene)
{
    WorkspaceStage stage;
    TransitionScene* scene = stage.transitionPanel()->transitionScene;
    ASSERT_TRUE(scene->previewIsObserved(&stage.transitionPreview.record));
    // The qualified call names the workspace's view of transition previews, as the workspace
    // handles title previews too.
    ASSERT_TRUE(stage.workspace.Preview::View<Transition::Object>::previewIsObserved(&stage.transitionPreview.record));

    // A second record replaces the first in both.
    CountingPreviewOwner<Transition::Object> second;
    stage.workspace.setTransitionPreview(&second.record);
    EXPECT_FALSE(scene->previewIsObserved(&stage.transitionPreview.record));
    EXPECT_FALSE(stage.workspace.Preview::View<Transition::Object>::previewIsObserved(&stage.transitionPreview.record));
    EXPECT_TRUE(scene->previewIsObserved(&second.record));
    // Both records hold a target before the page change, so the result tells them apart: the
    // former one gets 0 requests, while the bound one goes to null with 1.
    stage.transitionPreview.setTarget(stage.transition(0));
    second.setTarget(stage.transition(1));
    stage.workspace.gotoTitlesPage();
    EXPECT_EQ(stage.transitionPreview.requests, 0) << "the former record is left alone";
    EXPECT_EQ(second.record.target, nullptr);
    EXPECT_EQ(second.requests, 1);

    // None: a later page change clears nothing, and a click in the scene reaches no record.
    stage.workspace.setTransitionPreview(nullptr);
    EXPECT_FALSE(scene->previewIsObserved(&second.record));
    EXPECT_FALSE(stage.workspace.Preview::View<Transition::Object>::previewIsObserved(&second.record));
    // One target tests both observers. A scene still bound would replace transition 1 with the
    // clicked transition 0, and a workspace still bound would null it on the way to the media
    // page. Finding transition 1 and the earlier count of 1 rules out both.
    second.setTarget(stage.transition(1));
    stage.workspace.gotoTransitionsPage();
    stage.clickTile(stage.transitionPanel(), scene, stage.transition(0));
    stage.workspace.gotoAddMediaPage();
    EXPECT_EQ(second.record.target, stage.transition(1));
    EXPECT_EQ(second.requests, 1);
    EXPECT_EQ(stage.titlePreview.requests, 0) << "the title target was null all along";

    // The title preview binds the same way.
    stage.workspace.setOverlayPreview(nullptr);
    EXPECT_FALSE(stage.titlePanel()->titleScene->previewIsObserved(&stage.titlePreview.record));
    // The transitions page would clear this target if the title record were still bound, so 0
    // requests shows that it was let go.
    stage.titlePreview.setTarget(stage.titleItems.make("title_c"));
    stage.workspace.gotoTransitionsPage();
    EXPECT_EQ(stage.titlePreview.requests, 0);
}

// Records the workspace's signals by name, with the page shown when each came.
struct SignalLog
{
    // The handlers keep a pointer to this log and a reference to the workspace, so the log must
    // not be copied or moved while the workspace can still emit.
    explicit SignalLog(WorkspaceWidget& workspace)
    {
        // The page is read when the signal arrives, not when the log is checked. "changed@1"
        // therefore proves that page 1 was already current at that moment.
        auto note = [this, &workspace](const std::string& name) {
            lines.push_back(name + "@" + std::to_string(workspace.currentPage()));
        };
        QObject::connect(&workspace, &WorkspaceWidget::currentPageChanged, [=] { note("changed"); });
        QObject::connect(&workspace, &WorkspaceWidget::addMediaPageOpened, [=] { note("media"); });
        QObject::connect(&workspace, &WorkspaceWidget::transitionsPageOpened, [=] { note("transitions"); });
        QObject::connect(&workspace, &WorkspaceWidget::titlesPageOpened, [=] { note("titles"); });
        QObject::connect(&workspace, &WorkspaceWidget::voiceOverPageOpened,
            [=](bool open) { note(open ? "voiceOver(true)" : "voiceOver(false)"); });
    }
    // Empties the log as it returns it, so each check sees just the signals since the one before.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

// Each step compares the whole list, so a missing, extra or reordered signal fails. The steps
// build on each other, since whether "changed" comes depends on the page left by the step before.
TEST(WorkspaceSignals, APageChangeIsAnnouncedBeforeThePageOpened)
{
    using Lines = std::vector<std::string>;
    WorkspaceStage stage;
    SignalLog log(stage.workspace);

    stage.workspace.gotoTransitionsPage();
    EXPECT_EQ(log.take(), (Lines { "changed@1", "transitions@1" }));
    stage.workspace.gotoTransitionsPage();
    EXPECT_EQ(log.take(), (Lines { "transitions@1" })) << "no page change on the page shown";
    stage.workspace.gotoTitlesPage();
    EXPECT_EQ(log.take(), (Lines { "changed@2", "titles@2" }));
    stage.workspace.gotoAddMediaPage();
    EXPECT_EQ(log.take(), (Lines { "changed@0", "media@0" }));

    // The record button shows the voice-over page first, then says so.
    stage.child<QToolButton>("voiceOverButton")->click();
    EXPECT_EQ(log.take(), (Lines { "changed@3", "voiceOver(true)@3" }));
    // The back button only asks: the main window chooses the page to return to.
    stage.child<QToolButton>("backButton")->click();
    EXPECT_EQ(log.take(), (Lines { "voiceOver(false)@3" }));
    stage.workspace.gotoVoiceOverPage();
    // Unlike the transitions page, which announces itself again when revisited, this call is
    // silent on the page already shown: "voiceOver(true)" came from the record button.
    EXPECT_EQ(log.take(), Lines {});
}

// restorePage sends what the back button sends, and just from page 3. It does not switch pages
// itself, so the page is the same afterwards in all four cases.
TEST(WorkspaceSignals, RestorePageLeavesOnlyTheVoiceOverPage)
{
    using Lines = std::vector<std::string>;
    struct Case
    {
        void (WorkspaceWidget::*go)();
        Lines expected;
    };
    for (const Case& c : { Case { &WorkspaceWidget::gotoAddMediaPage, {} },
             Case { &WorkspaceWidget::gotoTransitionsPage, {} }, Case { &WorkspaceWidget::gotoTitlesPage, {} },
             Case { &WorkspaceWidget::gotoVoiceOverPage, { "voiceOver(false)@3" } } }) {
        WorkspaceStage stage;
        (stage.workspace.*c.go)();
        const int page = stage.workspace.currentPage();
        SCOPED_TRACE(page);
        // Created after the page change, so the signals of getting there are not in the log.
        SignalLog log(stage.workspace);
        stage.workspace.restorePage();
        EXPECT_EQ(log.take(), c.expected);
        EXPECT_EQ(stage.workspace.currentPage(), page);
    }
}

// Stale texts are planted first, because unchanged texts would pass even if the event were
// ignored.
TEST(WorkspaceForm, ALanguageChangeRetranslatesTheForm)
{
    WorkspaceStage stage;
    stage.child<QLabel>("addMediaLabel")->setText("stale");
    stage.child<QToolButton>("backButton")->setToolTip("stale");
    // Leaves page 0, so that a retranslation which reset the stack to its first page would be
    // noticed.
    stage.workspace.gotoTitlesPage();
    QEvent change(QEvent::LanguageChange);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the checks can follow at once.
    QApplication::sendEvent(&stage.workspace, &change);
    EXPECT_EQ(stage.child<QLabel>("addMediaLabel")->text(), "Import media files");
    EXPECT_EQ(stage.child<QToolButton>("backButton")->toolTip(), "Back");
    EXPECT_EQ(stage.workspace.currentPage(), WorkspaceWidget::TitlesPage) << "the page shown stays";
}

} // namespace
