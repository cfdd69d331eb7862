// The two collection panels as the program builds them, before the stock registrations, with the real collection and
// preview controllers, the media controller opening generated sample pictures, and the stock transitions and titles
// registered with their compiled-in thumbnails: every stock item gets a tile with its picture, and a click on any
// tile publishes the preview of that item; a drag of a tile that nobody takes changes nothing.
#include "CollectionStage.h"

#include "TitleCollectionWidget.h"
#include "TransitionCollectionWidget.h"

#include "CompositionWorld.h"
#include "PreviewControllers.h"

#include "Model/DragData.h"
#include "logic/Overlay/Registrator.h"
#include "logic/Transition/Catalogue.h"
#include "logic/Transition/Registrator.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

using namespace CollectionTest;
using CompositionTest::runUntil;

// The titles draw the stock pictures of the program's resources folder.
struct Program : PreviewTest::Controllers
{
    Program()
    {
        if (qEnvironmentVariableIsEmpty("SPLICERLY_RESOURCES"))
            qputenv("SPLICERLY_RESOURCES", SPLICERLY_SOURCE_DIR);
    }

    EditorCollection::Controller<Transition::Object> transitions;
    EditorCollection::Controller<Overlay::Preset> titles;
};

// Clicks every stock item's tile in a shown panel, scrolling it into view first; each click must leave the item as
// the preview's target with the composition published.
template <class T, class Panel, class Scene>
void everyTilePublishesItsPreview(Panel& panel, Scene* scene, const EditorCollection::Container<T>* stock,
    PreviewTest::Provider<T>& provider, const Composition::Object* composition, size_t expected)
{
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->items.size(), expected);
    ASSERT_GT(panel.template findChild<QListWidget*>("categories")->count(), 0);
    scene->applyCategoriesFilter({ "category_all" });
    CollectionView* view = panel.collectionView();
    for (const T* item : stock->items) {
        SCOPED_TRACE(item->tag);
        const auto* tile = scene->tileOf(item);
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->hasPreview());
        ASSERT_TRUE(tile->isVisible());
        view->ensureVisible(tile, 0, 0);
        const QRectF area = tile->sceneBoundingRect();
        const QPoint point
            = view->viewport()->mapTo(&panel, view->mapFromScene(QPointF(area.center().x(), area.top() + 10)));
        QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, point);
        EXPECT_EQ(provider.record.target, item);
        EXPECT_EQ(provider.record.composition, composition);
    }

    // The last item's tile dragged off and let go where nobody takes it: the drag carried that item, and the
    // collection, the grid and the preview are as they were.
    const T* dragged = stock->items.back();
    const auto* tile = scene->tileOf(dragged);
    const auto items = stock->items;
    const QPointF placed = tile->pos();
    const QRectF area = tile->sceneBoundingRect();
    const QPoint start
        = view->viewport()->mapTo(&panel, view->mapFromScene(QPointF(area.center().x(), area.top() + 10)));
    DragCatcher catcher(view);
    QTest::mousePress(panel.windowHandle(), Qt::LeftButton, {}, start);
    QTest::mouseMove(panel.windowHandle(), start + QPoint(0, QApplication::startDragDistance() + 20));
    QTest::mouseRelease(panel.windowHandle(), Qt::LeftButton, {}, start);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(catcher.drags.size(), 1u);
    const std::unique_ptr<T> copy = DragData::read<T>(catcher.drags.front()->data);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->tag, dragged->tag);
    EXPECT_EQ(stock->items, items);
    EXPECT_EQ(tile->pos(), placed);
    EXPECT_EQ(provider.record.target, dragged);
    EXPECT_EQ(provider.record.composition, composition);
}

TEST(StockCollections, EveryStockItemHasATileWhosePreviewIsPublished)
{
    Program program;
    TransitionCollectionWidget transitionPanel;
    TitleCollectionWidget titlePanel;
    for (CollectionWidget* panel : std::vector<CollectionWidget*> { &transitionPanel, &titlePanel }) {
        applyStyle(*panel->collectionView(), GridStyle { 160, 90, 2, 4, 8, 10, 10 });
        panel->resize(900, 500);
        panel->show();
        (void)QTest::qWaitForWindowExposed(panel);
    }
    PreviewTest::Provider<Transition::Object> transitionPreview({ program.red, program.blue }, 2000);
    PreviewTest::Provider<Overlay::Preset> titlePreview({ program.red }, 10000);
    transitionPanel.transitionScene->previewObserve(&transitionPreview.record);
    titlePanel.titleScene->previewObserve(&titlePreview.record);
    const auto* transitionComposition
        = program.transitionPreviews.engines().value(&transitionPreview.record)->composition();
    const auto* titleComposition = program.titlePreviews.engines().value(&titlePreview.record)->composition();
    ASSERT_TRUE(runUntil(
        [&] { return transitionComposition->ranges.size() == 3 && titleComposition->ranges.size() == 2; }, 20000));

    Transition::Registrator::instance().registerTransitions();
    Overlay::Registrator::instance()->registerPresets();

    everyTilePublishesItsPreview(transitionPanel, transitionPanel.transitionScene, program.transitions.stockContainer(),
        transitionPreview, transitionComposition, static_cast<int>(Transition::catalogue().size()));
    everyTilePublishesItsPreview(
        titlePanel, titlePanel.titleScene, program.titles.stockContainer(), titlePreview, titleComposition, 23);

    transitionPanel.transitionScene->previewForget(&transitionPreview.record);
    titlePanel.titleScene->previewForget(&titlePreview.record);
}

} // namespace
