// The collection panels: the form, the category list that fills from the scene and drives its filter, the name
// search with its clear button, the filters toggle, a language change, and the style that arranges the grid.
#include "CollectionStage.h"

#include "CollectionWidget.h"
#include "TitleCollectionWidget.h"
#include "TransitionCollectionWidget.h"

#include "Korrin/Core/Localization.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace CollectionTest;
using Title = Overlay::Preset;
using Titles = std::vector<const Title*>;

// A title panel, shown, over the real title collection controller, with two categories and three titles.
struct PanelStage
{
    // The style is applied straight to the view, so cell sizes come from GridStyle and not from a
    // theme. Categories are published before the titles, and the panel already exists by then, so
    // its list and grid fill through messages while it is shown. With row 0, category_basic,
    // selected, only fade and roll are visible.
    PanelStage()
    {
        applyStyle(*panel.collectionView());
        panel.resize(700, 400);
        panel.show();
        QApplication::setActiveWindow(&panel);
        (void)QTest::qWaitForWindowExposed(&panel);
        catalogue.categories({ "category_basic", "category_artistic" });
        ribbon = add("title_ribbon", { "category_all", "category_artistic" });
        fade = add("title_fade", { "category_all", "category_basic" });
        roll = add("title_roll", { "category_all", "category_basic" });
    }

    // The item pointer stays valid for the whole test because items owns it; the null thumbnail
    // registers a title without a picture.
    const Title* add(const std::string& tag, std::deque<std::string> keys)
    {
        const Title* item = items.make(tag);
        catalogue.item(item, nullptr, std::move(keys));
        return item;
    }
    // Searches all descendants by object name and yields null when type and name don't match; the
    // helpers below use the result unchecked.
    template <class W> W* child(const char* name) const { return panel.findChild<W*>(name); }
    QListWidget* categories() const { return child<QListWidget>("categories"); }
    QToolButton* toggle() const { return child<QToolButton>("switchFilters"); }
    QWidget* filtersBox() const { return child<QWidget>("filtersBox"); }
    // Reads the selection rather than the current row, so an empty or multiple selection would
    // show up in a comparison with a one-element vector.
    std::vector<int> selectedRows() const
    {
        std::vector<int> rows;
        for (const QListWidgetItem* item : categories()->selectedItems())
            rows.push_back(categories()->row(item));
        return rows;
    }
    // The titles that pass the panel's present filter. Visibility here is the tile's own flag, so
    // a title merely scrolled out of the view still counts.
    Titles shown() const
    {
        Titles result;
        for (const auto* tile : panel.titleScene->tiles()) {
            if (tile->isVisible())
                result.push_back(tile->object());
        }
        // Sorting by tag frees the expectations from the order of tiles(): fade, ribbon, roll,
        // star.
        std::sort(result.begin(), result.end(), [](const Title* a, const Title* b) { return a->tag < b->tag; });
        return result;
    }

    // Declaration order matters: the controller is there before the panel is built, and on
    // destruction the panel goes first, while the titles its tiles point to are still alive.
    Connection::Synchronizer synchronizer;
    EditorCollection::Controller<Title> controller;
    Catalogue<Title> catalogue;
    Items<Title> items;
    TitleCollectionWidget panel;
    const Title* ribbon = nullptr;
    const Title* fade = nullptr;
    const Title* roll = nullptr;
};

TEST(CollectionWidget, BothPanelsBuildTheSameForm)
{
    // Both controllers stand before either panel is built, but nothing is registered, which is why
    // the category lists are expected to be empty.
    EditorCollection::Controller<Title> titles;
    EditorCollection::Controller<Transition::Object> transitions;
    TitleCollectionWidget titlePanel;
    TransitionCollectionWidget transitionPanel;
    ASSERT_NE(titlePanel.titleScene, nullptr);
    ASSERT_NE(transitionPanel.transitionScene, nullptr);
    EXPECT_EQ(titlePanel.titleScene->mimeType(), "x-application/OverlayPreset-serialized");
    EXPECT_EQ(transitionPanel.transitionScene->mimeType(), "x-application/TransitionObject-serialized");
    for (CollectionWidget* panel : std::vector<CollectionWidget*> { &titlePanel, &transitionPanel }) {
        SCOPED_TRACE(panel->metaObject()->className());
        EXPECT_EQ(panel->objectName(), "CollectionWidget");
        EXPECT_EQ(panel->findChild<QLabel*>("lensIcon")->toolTip(), "Search for a transition by name.");
        EXPECT_EQ(panel->findChild<QLineEdit*>("nameSearch")->toolTip(), "Search by name.");
        EXPECT_EQ(panel->findChild<QToolButton*>("clearName")->toolTip(), "Clear search");
        const auto* toggle = panel->findChild<QToolButton*>("switchFilters");
        EXPECT_EQ(toggle->toolTip(), "Show/Hide");
        EXPECT_EQ(toggle->property("styleHint").toString(), "hide");
        EXPECT_EQ(toggle->maximumWidth(), 17);
        EXPECT_EQ(panel->findChild<QWidget*>("filtersBox")->maximumWidth(), 136);
        EXPECT_EQ(panel->findChild<QListWidget*>("categories")->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(panel->findChild<QListWidget*>("categories")->count(), 0);
        EXPECT_TRUE(panel->collectionView()->hasMouseTracking());
        EXPECT_EQ(panel->collectionView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(panel->collectionStyle(), panel->collectionView());
        // The conditional needs one common type for two different scene classes, so the first
        // branch is cast to their Qt base.
        EXPECT_EQ(panel->collectionView()->scene(),
            panel == &titlePanel ? static_cast<QGraphicsScene*>(titlePanel.titleScene)
                                 : transitionPanel.transitionScene);
        EXPECT_EQ(panel->filtersBlockWidth(), 136);
        EXPECT_TRUE(panel->filtersVisible());
    }
}

TEST(CollectionWidget, TheFirstCategoryIsSelectedAsSoonAsTheListFills)
{
    PanelStage stage;
    ASSERT_EQ(stage.categories()->count(), 2);
    EXPECT_EQ(stage.categories()->item(0)->data(Qt::UserRole).toString(), "category_basic");
    EXPECT_EQ(stage.categories()->item(1)->data(Qt::UserRole).toString(), "category_artistic");
    // Nothing in the test picks a row: filling the list selects row 0 and also applies its filter,
    // which hides ribbon.
    EXPECT_EQ(stage.selectedRows(), std::vector<int>({ 0 }));
    EXPECT_EQ(stage.shown(), Titles({ stage.fade, stage.roll }));

    // Later registrations keep the chosen row.
    stage.categories()->setCurrentRow(1);
    EXPECT_EQ(stage.shown(), Titles({ stage.ribbon }));
    // Star is registered while category_artistic is chosen, so it must appear at once. Had the
    // registration put the selection back to row 0, fade and roll would be shown instead.
    const Title* star = stage.add("title_star", { "category_all", "category_artistic" });
    EXPECT_EQ(stage.selectedRows(), std::vector<int>({ 1 }));
    EXPECT_EQ(stage.shown(), Titles({ stage.ribbon, star }));
}

TEST(CollectionWidget, ALanguageChangeTranslatesAnewAndKeepsTheRow)
{
    const auto localization = Korrin::Core::GetLocalizationManager();
    localization->SetLocalesPath(TEST_LOCALES);
    localization->SetLocale("en");
    PanelStage stage;
    stage.categories()->setCurrentRow(1);
    // In "en" the expected texts are the keys themselves, so the German words below can only come
    // from a new translation. These are the last assertions that can end the test early, and they
    // run before the locale is switched.
    ASSERT_EQ(stage.categories()->item(1)->text(), "category_artistic");
    ASSERT_EQ(stage.panel.titleScene->tileOf(stage.ribbon)->name(), "title_ribbon");

    localization->SetLocale("de");
    // sendEvent delivers the event before it returns, so the results can be checked straight away.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&stage.panel, &change);
    EXPECT_EQ(stage.categories()->item(0)->text(), "Grundlegend");
    EXPECT_EQ(stage.categories()->item(1)->text(), "Künstlerisch");
    EXPECT_EQ(stage.selectedRows(), std::vector<int>({ 1 }));
    EXPECT_EQ(stage.shown(), Titles({ stage.ribbon }));
    EXPECT_EQ(stage.panel.titleScene->tileOf(stage.ribbon)->name(), "Band");
    EXPECT_EQ(stage.toggle()->property("styleHint").toString(), "hide");
    // The manager is obtained globally, so the locale is put back for whatever runs next; the
    // checks since the switch are non-fatal and don't skip this line.
    localization->SetLocale("en");
}

TEST(CollectionWidget, TheToggleSlidesTheFiltersShutAndOpenAgain)
{
    PanelStage stage;
    // Found by type alone, so the two checks after the null test confirm that it is the one
    // driving the filters box's width.
    auto* animation = stage.panel.findChild<QPropertyAnimation*>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->targetObject(), stage.filtersBox());
    EXPECT_EQ(animation->propertyName(), "maximumWidth");

    struct Step
    {
        // The hint expected after the click names what the next click would do: "show" goes with a
        // closed box of width 0.
        const char* hint;
        int width;
    };
    // The box starts open, so three clicks close, open and close it again, leaving it closed for
    // the checks after the loop.
    for (const Step& step : { Step { "show", 0 }, Step { "hide", 136 }, Step { "show", 0 } }) {
        SCOPED_TRACE(step.hint);
        QTest::mouseClick(stage.toggle(), Qt::LeftButton);
        EXPECT_EQ(stage.toggle()->property("styleHint").toString(), step.hint);
        EXPECT_EQ(animation->duration(), 300);
        EXPECT_EQ(animation->endValue().toInt(), step.width);
        // The end value is known as soon as the click is handled, but maximumWidth reaches it only
        // when the 300 ms run is over. Waiting also keeps the next click from landing in
        // mid-slide.
        ASSERT_TRUE(QTest::qWaitFor([&] { return animation->state() == QAbstractAnimation::Stopped; }, 2000));
        EXPECT_EQ(stage.filtersBox()->maximumWidth(), step.width);
    }
    EXPECT_FALSE(stage.panel.filtersVisible());

    // A language change leaves the closed box's hint alone.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&stage.panel, &change);
    EXPECT_EQ(stage.toggle()->property("styleHint").toString(), "show");
}

TEST(CollectionWidget, TheClearButtonEmptiesTheSearchAndRestoresTheCategory)
{
    PanelStage stage;
    auto* search = stage.child<QLineEdit>("nameSearch");
    // Upper-case letters find the lower-case "title_roll", so the match ignores case and accepts a
    // part of the name. The "x" typed next makes it "ROLx", which fits no title.
    QTest::keyClicks(search, "ROL");
    EXPECT_EQ(stage.shown(), Titles({ stage.roll }));
    QTest::keyClicks(search, "x");
    EXPECT_TRUE(stage.shown().empty());
    QTest::mouseClick(stage.child<QToolButton>("clearName"), Qt::LeftButton);
    EXPECT_TRUE(search->text().isEmpty());
    // Ribbon stays hidden: clearing the search returns to the filter of the selected row, not to
    // every title.
    EXPECT_EQ(stage.shown(), Titles({ stage.fade, stage.roll }));
}

TEST(CollectionWidget, ResizingAndStyleValuesArrangeTheGridAgain)
{
    PanelStage stage;
    CollectionView* view = stage.panel.collectionView();
    // Attached after the stage is built, so arrangements made during setup are not counted.
    QSignalSpy arranged(view, &CollectionView::needArrangeItems);
    const auto* roll = stage.panel.titleScene->tileOf(stage.roll);
    // Ribbon is filtered out and takes no cell, so fade is first and roll second: border 10 +
    // width 100 + spacing 10 = 120.
    ASSERT_EQ(roll->pos().x(), 120); // the second cell

    // Setting by name succeeds only for a declared property, the same route a style sheet takes.
    // One change must arrange the grid exactly once, moving roll to 10 + 100 + 30 = 140.
    ASSERT_TRUE(view->setProperty("horisontalSpacing", 30));
    EXPECT_EQ(arranged.count(), 1);
    EXPECT_EQ(view->horisontalSpacing(), 30);
    EXPECT_EQ(roll->pos().x(), 140);

    stage.panel.resize(180, 400); // too narrow for two cells
    // A lower bound, since one panel resize may reach the view as more than one arrangement.
    EXPECT_GE(arranged.count(), 2);
    // Roll wraps to the second row: x falls back to the border of 10, and y is one tile height
    // plus the vertical spacing of 8.
    EXPECT_EQ(roll->pos(), QPointF(10, roll->boundingRect().height() + 8));
}

TEST(CollectionWidget, TheThemeSetsEveryStyleValue)
{
    QFile theme(QStringLiteral(SPLICERLY_SOURCE_DIR "/resources/themes/Default/style.qss"));
    // Checked first because an unopened file would give an empty style sheet and misleading
    // failures further down.
    ASSERT_TRUE(theme.open(QIODevice::ReadOnly));
    EditorCollection::Controller<Title> titles;
    TitleCollectionWidget panel;
    panel.setStyleSheet(QString::fromUtf8(theme.readAll()));
    // The panel is never shown here, so polishing is requested explicitly; that is when Qt writes
    // style sheet values into widget properties.
    panel.ensurePolished();
    CollectionView* view = panel.collectionView();
    view->ensurePolished();
    for (const char* name : { "previewWidth", "previewHeight", "textStrings", "textSpacing", "verticalSpacing",
             "horisontalSpacing", "contentBorder" }) {
        SCOPED_TRACE(name);
        // An unknown property reads as 0, so a misspelt or missing name fails here as well.
        EXPECT_GT(view->property(name).toInt(), 0);
    }
    EXPECT_EQ(view->previewWidth(), 160); // the stock thumbnails' size
    EXPECT_EQ(view->previewHeight(), 90);
    for (const char* name : { "textNormalColor", "textHoverColor", "textPressedColor" })
        EXPECT_TRUE(view->property(name).value<QColor>().isValid()) << name;
    // The theme must leave the filters block at the same width the panel has without a style
    // sheet.
    EXPECT_EQ(panel.filtersBlockWidth(), 136);
}

} // namespace
