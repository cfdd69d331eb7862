/*
 * Checks a wrapper around a graphics scene: how often it emits its signals, how it hands the view
 * scale to items and who deletes them. Items added through the wrapper are tracked. removeItem()
 * and clear() give them back to the caller, deleteItemLater() hides and later deletes them, and
 * destroying the wrapper deletes the scene with its content. ScaledItem records incoming scales,
 * which makes the order of scale and announcement visible.
 */
#include "KQt/Scene/SceneHelper.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

namespace {

// An edit item that, like a decorator, takes the view scale by slot; it records what reached it and when.
class ScaledItem : public QGraphicsObject
{
    Q_OBJECT
public:
    QRectF boundingRect() const override { return QRectF(0, 0, 10, 10); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }
    QList<qreal> scales;
    // Stays at -1 if no scale arrives while addedSpy is set; 0 means the first scale came before
    // any announcement.
    int addedSignalsAtFirstScale = -1;
    QSignalSpy* addedSpy = nullptr;
public slots:
    void setViewScale(qreal s)
    {
        // Only the first scale is of interest, so the spy is read before the value is appended to
        // the list.
        if (scales.isEmpty() && addedSpy)
            addedSignalsAtFirstScale = addedSpy->count();
        scales << s;
    }
};

class SceneHelperTest : public ::testing::Test
{
protected:
    SceneHelperTest()
        : helper(std::make_unique<SceneHelper>(new QGraphicsScene, nullptr))
    { }
    // Held by pointer so that a test can destroy the wrapper early and look at what is left.
    std::unique_ptr<SceneHelper> helper;
};

TEST_F(SceneHelperTest, SceneTimeSignals)
{
    QSignalSpy spy(helper.get(), &SceneHelper::sceneTimeChanged);
    helper->setSceneTime(0); // 0 always announces
    helper->setSceneTime(5000);
    helper->setSceneTime(5000);
    helper->setSceneTime(0);
    // Four calls, three signals: the second 5000 changes nothing and is silent, while both zeros
    // announce.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(1).at(0).value<SceneHelper::Time>(), 5000);
    EXPECT_EQ(helper->sceneTime(), 0);
}

TEST_F(SceneHelperTest, BackgroundIsAnnouncedOnEveryCall)
{
    QSignalSpy spy(helper.get(), &SceneHelper::sceneBackgroundChanged);
    QPixmap picture(4, 3);
    helper->setSceneBackground(picture);
    helper->setSceneBackground(picture);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(helper->sceneBackground().size(), QSize(4, 3));
}

TEST_F(SceneHelperTest, AddedItemsGetTheViewScaleBeforeTheyAreAnnounced)
{
    QSignalSpy added(helper.get(), &SceneHelper::itemAdded);
    // Set before any item exists, so the item can get 0.5 only through addItem().
    helper->setViewScale(0.5);
    auto* item = new ScaledItem;
    item->addedSpy = &added;
    helper->addItem(item);
    EXPECT_EQ(item->scales, QList<qreal> { 0.5 });
    EXPECT_EQ(item->addedSignalsAtFirstScale, 0);
    EXPECT_EQ(added.count(), 1);

    helper->addItem(item); // once more: tracked once, announced again
    EXPECT_EQ(added.count(), 2);
    helper->setViewScale(2.0);
    EXPECT_EQ(item->scales.last(), 2.0);

    auto* plain = new QGraphicsRectItem(0, 0, 5, 5); // has no slot: tracked, nothing pushed
    helper->addItem(plain);
    EXPECT_EQ(plain->scene(), helper->scene());
    EXPECT_TRUE(helper->hasItems());
}

TEST_F(SceneHelperTest, RemovingAndClearingGiveItemsBackWithoutDeletingThem)
{
    QSignalSpy removed(helper.get(), &SceneHelper::itemRemoved);
    QSignalSpy cleared(helper.get(), &SceneHelper::sceneCleared);
    helper->clear();
    EXPECT_EQ(cleared.count(), 1); // also when empty

    // The test keeps ownership. If the wrapper deleted an item, it would be deleted a second time
    // here.
    std::vector<std::unique_ptr<QGraphicsRectItem>> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(std::make_unique<QGraphicsRectItem>(0, 0, 5, 5));
        helper->addItem(items.back().get());
    }
    // Was not added to the wrapper, so removing it must be ignored without a signal.
    QGraphicsRectItem stranger;
    helper->removeItem(&stranger);
    EXPECT_EQ(removed.count(), 0);

    helper->removeItem(items[0].get());
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(items[0]->scene(), nullptr);
    helper->addItem(items[0].get());
    helper->clear();
    EXPECT_EQ(cleared.count(), 2);
    // clear() emits sceneCleared once and no itemRemoved for its three items, so the count stays
    // at the single removal above.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(helper->hasItems());
    for (const auto& item : items)
        EXPECT_EQ(item->scene(), nullptr);
}

TEST_F(SceneHelperTest, DeleteItemLaterHidesNowAndDeletesOnTheNextPass)
{
    QSignalSpy removed(helper.get(), &SceneHelper::itemRemoved);
    auto* untracked = new ScaledItem;
    // Added to the scene directly, so the wrapper does not track it and deleteItemLater() leaves
    // it visible and alive.
    helper->scene()->addItem(untracked);
    QPointer<ScaledItem> untrackedGuard(untracked);
    helper->deleteItemLater(untracked);
    // No event loop runs here, so pending deletions are carried out only by this explicit call.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(untrackedGuard);
    EXPECT_TRUE(untracked->isVisible());

    auto* tracked = new ScaledItem;
    QPointer<ScaledItem> guard(tracked);
    helper->addItem(tracked);
    helper->deleteItemLater(tracked);
    EXPECT_FALSE(helper->hasItems());
    EXPECT_EQ(removed.count(), 1);
    ASSERT_TRUE(guard);
    EXPECT_FALSE(tracked->isVisible());
    // Until the deletion the item stays in the scene, merely hidden and no longer tracked.
    EXPECT_EQ(tracked->scene(), helper->scene());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

TEST_F(SceneHelperTest, DestroyingTheWrapperDestroysTheSceneAndItsItems)
{
    QPointer<QGraphicsScene> scene(helper->scene());
    auto* tracked = new ScaledItem;
    auto* untracked = new ScaledItem;
    // The guards become null when their objects are destroyed, so they can be tested after the
    // reset.
    QPointer<ScaledItem> trackedGuard(tracked), untrackedGuard(untracked);
    helper->addItem(tracked);
    helper->scene()->addItem(untracked);
    helper.reset();
    EXPECT_FALSE(scene);
    EXPECT_FALSE(trackedGuard);
    EXPECT_FALSE(untrackedGuard);
}

} // namespace

#include "SceneHelperTest.moc"
