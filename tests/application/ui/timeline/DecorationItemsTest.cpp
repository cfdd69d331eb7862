/*
 * Checks the timeline's decorative items: the geometry they report and the pixels they paint. Each
 * test builds its own SceneStage, takes an item from the scene or creates and adds one, sets its
 * state, and compares getters or sampled colours. paintItem draws in the item's own coordinates.
 * The transition and placeholder tests instead give the painter the item's device transform, so
 * they fix the view's scene rectangle first and sample in viewport coordinates.
 */
#include "ClipItem.h"
#include "LinkItem.h"
#include "MarkerItem.h"
#include "PlaceholderItem.h"
#include "PlaceholderLineItem.h"
#include "SceneStage.h"
#include "TapeIndicator.h"
#include "TitleClipItem.h"
#include "TrackHeaderItem.h"
#include "TransitionItem.h"
#include "VideoClipItem.h"

#include "Types/String.h"

#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace TimelineViewTest;

// Paints one item into a transparent picture of the given size, as the view would, with the given option state.
QImage paintItem(QGraphicsItem* item, QSize size, QStyle::State state = QStyle::State_None)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels; the checks for untouched, transparent pixels depend
    // on this fill.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;
    option.state = state;
    // The whole item counts as exposed, so a paint method that limits itself to this rectangle
    // still draws everything.
    option.exposedRect = item->boundingRect();
    item->paint(&painter, &option, nullptr);
    return image;
}

TEST(MarkerItem, HeightStepsBelowHalfAPixelAreIgnored)
{
    SceneStage stage;
    TimelineScene::MarkerItem* marker = stage.scene->markerItem();
    // Each step is measured from the height kept so far: 1000.4 and 999.6 are 0.4 away from 1000
    // and are dropped, while 1000.5 is exactly 0.5 away and is taken.
    marker->setHeight(1000);
    marker->setHeight(1000.4);
    EXPECT_EQ(marker->height(), 1000);
    marker->setHeight(999.6);
    EXPECT_EQ(marker->height(), 1000);
    marker->setHeight(1000.5);
    EXPECT_EQ(marker->height(), 1000.5);
    // The same half pixel counts downwards too, now measured from 1000.5.
    marker->setHeight(1000);
    EXPECT_EQ(marker->height(), 1000);
}

TEST(MarkerItem, OnePixelWideAtEveryZoomAndNeverUnderTheMouse)
{
    SceneStage stage;
    TimelineScene::MarkerItem* marker = stage.scene->markerItem();
    // items() leaves out hidden items, so a hidden marker would pass the check below for the wrong
    // reason.
    marker->show();
    marker->setTime(5000);
    EXPECT_EQ(marker->x(), 5000);
    for (double scale : { 1.0, 17.0, 250.0 }) {
        SCOPED_TRACE(scale);
        stage.scene->setScaleFactor(scale);
        // The view's transform turns the scene rectangle into viewport pixels, where the width has
        // to stay 1 whatever the scale factor.
        const QRectF inView = stage.view.viewportTransform().mapRect(marker->sceneBoundingRect());
        EXPECT_NEAR(inView.width(), 1.0, 1e-9);
        EXPECT_FALSE(stage.scene->items(QPointF(5000, 10)).contains(marker));
    }
    // Point lookups go by the shape, not by the bounding rectangle, so an empty shape keeps the
    // marker out of them although it has a width.
    EXPECT_TRUE(marker->shape().isEmpty());
}

TEST(PlaceholderLineItem, PositionRoundsHalfUp)
{
    SceneStage stage;
    TimelineScene::PlaceholderLineItem* line = stage.scene->placeholderLineItem();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(line->zValue(), 300);
    EXPECT_TRUE(line->flags().testFlag(QGraphicsItem::ItemIgnoresTransformations));
    // 1499.5 and 1499.4 lie on either side of the rounding limit; 7.99 giving 8 rules out plain
    // truncation.
    for (const auto& [x, position] :
        std::vector<std::pair<double, qint64>> { { 1499.5, 1500 }, { 1499.4, 1499 }, { 0, 0 }, { 7.99, 8 } }) {
        line->setX(x);
        EXPECT_EQ(line->position(), position) << x;
    }
    // The other direction: setting the position moves the item itself, since x and position share
    // one scale.
    line->setPosition(2500);
    EXPECT_EQ(line->x(), 2500);
    line->setTrack(FreeAudioTrack);
    EXPECT_EQ(line->track(), FreeAudioTrack);
}

TEST(TrackHeaderItem, ShowsTheHalfOfItsPictureThatTheHoverAsks)
{
    SceneStage stage;
    useTestLook(stage.view);
    // 40 x 10: the normal look red at the left, the hovered look blue at the right.
    QImage picture(40, 10, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QPainter(&picture).fillRect(20, 0, 20, 10, Qt::blue);
    stage.view.setVideoHeaderPixmap(QPixmap::fromImage(picture));

    TimelineScene::TrackHeaderItem* header = TimelineScene::TrackHeaderItem::create(VideoTrack);
    // The scene owns the header from here on, so the test does not delete it.
    stage.scene->addItem(header);
    header->resize(QSizeF(60, 96));
    // The tape indicator's line follows the header's width, here 60.
    EXPECT_EQ(header->tapeIndicator()->lineEnd(), QPointF(60, 0));
    struct Case
    {
        const char* what;
        bool selection;
        bool hover;
        QColor picture;
        QColor background;
    };
    // All four combinations of the two switches: only both together bring the blue half and the
    // white background.
    for (const Case& c : std::vector<Case> {
             { "plain", false, false, Qt::red, Qt::transparent },
             { "hovered without track selection", false, true, Qt::red, Qt::transparent },
             { "track selection without hover", true, false, Qt::red, Qt::transparent },
             { "hovered with track selection", true, true, Qt::blue, Qt::white },
         }) {
        SCOPED_TRACE(c.what);
        header->enableTrackSelection(c.selection);
        EXPECT_EQ(header->toolTip(), c.selection ? "Select all clips on this track" : "");
        // Hover reaches the item through the option's state alone, so no mouse event is needed.
        const QImage image = paintItem(header, QSize(60, 96), c.hover ? QStyle::State_MouseOver : QStyle::State_None);
        // The half is drawn at its size in the middle: x 20 to 39, y 43 to 52.
        EXPECT_EQ(image.pixelColor(20, 43), c.picture);
        // The half is 20 x 10, so its top left is at (60 - 20) / 2 = 20 and (96 - 10) / 2 = 43,
        // which makes 39, 52 its last pixel.
        EXPECT_EQ(image.pixelColor(39, 52), c.picture);
        // One pixel beyond each side, where a picture drawn whole or off centre would show up.
        EXPECT_EQ(image.pixelColor(40, 48), c.background);
        EXPECT_EQ(image.pixelColor(19, 48), c.background);
    }

    // For this value create still returns an item, but one without height, and even after a resize
    // its centre stays unpainted.
    TimelineScene::TrackHeaderItem* none = TimelineScene::TrackHeaderItem::create(static_cast<TrackType>(7));
    stage.scene->addItem(none);
    EXPECT_EQ(none->boundingRect().height(), 0);
    none->resize(QSizeF(60, 20));
    const QImage image = paintItem(none, QSize(60, 20));
    EXPECT_EQ(image.pixelColor(30, 10), QColor(Qt::transparent));
}

TEST(TransitionItem, HalvesSwapUnderTheMouseAndTheIconIsCutToTheZone)
{
    SceneStage stage;
    useTestLook(stage.view);
    stage.view.setSceneRect(0, 0, 400, 100); // scene and viewport coordinates alike
    Timeline::Clip clip;
    clip.type = VideoTrack;
    auto* owner = new TimelineScene::VideoClipItem(nullptr, &clip);
    stage.scene->addItem(owner);
    owner->setTiming(timingOf({ VideoTrack, 0, 300 }, 0));
    QImage icon(30, 10, QImage::Format_ARGB32);
    icon.fill(Qt::black);
    QPainter(&icon).fillRect(10, 0, 20, 10, Qt::yellow); // only its first 10 pixels are black
    // As a child of the owner the zone joins the owner's scene and is deleted with it.
    auto* zone = new TimelineScene::TransitionItem(QPixmap::fromImage(icon), owner);
    zone->setRect(QRectF(100, 0, 10, 40)); // narrower than the icon
    const QTransform toView = stage.view.viewportTransform();
    const QRectF r = toView.mapRect(zone->rect());

    // Paints the zone into a fresh picture on each call, so no state leaks into the next sample,
    // and returns the pixel at x, y counted from the zone's top left corner in the viewport.
    const auto sample = [&](QStyle::State state, double x, double y) {
        QImage image(400, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setTransform(zone->deviceTransform(toView));
        QStyleOptionGraphicsItem option;
        option.state = state;
        zone->paint(&painter, &option, nullptr);
        return image.pixelColor(int(r.x() + x), int(r.y() + y));
    };
    const QColor left = stage.view.leftSideTransitionAreaColor();
    const QColor right = stage.view.rightSideTransitionAreaColor();
    // The zone is 10 wide, so x 2 and x 8 fall in different halves, and y 3 stays above the icon.
    EXPECT_EQ(sample(QStyle::State_None, 2, 3), left);
    EXPECT_EQ(sample(QStyle::State_None, 8, 3), right);
    EXPECT_EQ(sample(QStyle::State_MouseOver, 2, 3), right);
    EXPECT_EQ(sample(QStyle::State_MouseOver, 8, 3), left);
    // The icon's first 10 pixels (black) fill the zone's width around its middle; its yellow part never shows.
    EXPECT_EQ(sample(QStyle::State_None, 5, 20), QColor(Qt::black));
    bool yellow = false;
    // An uncut icon, 30 wide around the zone's middle at 5, would cover -10 to 19, which is just
    // the range scanned.
    for (int x = 0; x < 30 && !yellow; ++x)
        yellow = sample(QStyle::State_None, x - 10, 20) == QColor(Qt::yellow);
    EXPECT_FALSE(yellow);

    std::vector<const Timeline::Clip*> asked;
    QObject::connect(stage.scene, &TimelineScene::requestShowTransitionInspector,
        [&](const Timeline::Clip* clip) { asked.push_back(clip); });
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseDoubleClick);
    // A right double-click is enough for the request, which carries the owner's clip.
    event.setButton(Qt::RightButton);
    stage.scene->sendEvent(zone, &event);
    EXPECT_EQ(asked, (std::vector<const Timeline::Clip*> { &clip }));
}

TEST(LinkItem, BarRunsFromTheFacingEdgeToTheMaster)
{
    SceneStage stage;
    useTestLook(stage.view);
    Timeline::Clip video;
    video.type = VideoTrack;
    Timeline::Clip title;
    title.type = TitleTrack;
    auto* master = new TimelineScene::VideoClipItem(nullptr, &video);
    auto* above = new TimelineScene::TitleClipItem(nullptr, &title);
    stage.scene->addItem(master);
    stage.scene->addItem(above);
    master->setTiming(timingOf({ VideoTrack, 0, 5000 }, 0));
    above->setTiming(timingOf({ TitleTrack, 1000, 2000 }, 0));
    above->setY(-40); // 24 high: its bottom at -16, the master's top at 0

    auto* bar = new TimelineScene::LinkItem(above);
    stage.scene->addItem(bar);
    EXPECT_EQ(bar->zValue(), -5);
    // The bar gets its geometry from this call; moving the item later needs another one.
    bar->updateLink(master);
    EXPECT_EQ(bar->pos(), QPointF(1000, -16));
    EXPECT_EQ(bar->line(), QLineF(QPointF(1000, -16), QPointF(1000, 0)));
    // Relative to the bar's position: the 16 of its length plus 2 at each end, so from -2 to 18.
    EXPECT_EQ(bar->boundingRect(), QRectF(1, -2, 2, 2 * 2 + 16));

    // Below the master the bar runs from the item's top to the master's bottom.
    above->setY(100);
    // The line again starts at its upper end: 74 is the master's bottom, as its top is at 0, and
    // 100 is the item's top.
    bar->updateLink(master);
    EXPECT_EQ(bar->line(), QLineF(QPointF(1000, 74), QPointF(1000, 100)));

    // The picture is not looked at; the call gives the bar one paint before its colour is
    // compared.
    paintItem(bar, QSize(10, 40));
    EXPECT_EQ(bar->colour(), stage.view.titleLinkColor());
}

TEST(PlaceholderItem, DrawsItsDashedOutline)
{
    SceneStage stage;
    useTestLook(stage.view);
    stage.view.setSceneRect(0, 0, 400, 100);
    auto* placeholder = new TimelineScene::PlaceholderItem(QRectF(10, 10, 100, 40), nullptr);
    stage.scene->addItem(placeholder);
    EXPECT_EQ(placeholder->boundingRect(), QRectF(10, 10, 100, 40));
    QImage image(400, 100, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setTransform(placeholder->deviceTransform(stage.view.viewportTransform()));
    QStyleOptionGraphicsItem option;
    placeholder->paint(&painter, &option, nullptr);
    painter.end();
    const QRectF r = stage.view.viewportTransform().mapRect(placeholder->boundingRect());
    int border = 0;
    // Counts the border-coloured pixels along the top edge: a solid line would give the full
    // width, a missing one 0.
    for (int x = int(r.left()); x < int(r.right()); ++x)
        border += image.pixelColor(x, int(r.top())) == stage.view.placeholderBorderColor();
    EXPECT_GT(border, 20); // dashes
    EXPECT_LT(border, int(r.width())); // and gaps
    // The inside stays unfilled.
    EXPECT_EQ(image.pixelColor(int(r.center().x()), int(r.center().y())), QColor(Qt::transparent));
}

} // namespace
