/*
 * Drives the resize and rotate decorators with simulated mouse input and checks the geometry, the
 * signals and the calls that reach the wrapped item. For the mouse tests build() nests a box in a
 * resize decorator in a rotate decorator and puts the outermost into the stage's scene; the tests
 * compute handle positions in scene coordinates, press, move and release there, then read
 * rectangles, positions and spy counts. build() has to run before the handle helpers, which
 * dereference the pointers it sets. Tests about placement, scale or forwarding wrap a child of
 * their own.
 */
#include "KQt/Scene/Decorator/DecoratorHandleProxy.h"
#include "KQt/Scene/Decorator/FocusHandler.h"
#include "KQt/Scene/Decorator/ResizeDecorator.h"
#include "KQt/Scene/Decorator/ResizeHandleItem.h"
#include "KQt/Scene/Decorator/RotateDecorator.h"

#include "DecoratorStage.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QtGlobal>
#include <QtMath>

#include <cmath>

namespace {

// The editors' nest: a title (here a 200 x 100 box at (100, 100)) in a resize decorator in a rotate decorator.
class DecoratorTest : public ::testing::Test
{
protected:
    // Each call overwrites the three pointers. A test that builds again deletes rotate first, or
    // the old nest would stay in the scene beside the new one.
    void build(bool keepAspect, QPointF boxPos = QPointF(100, 100), QSizeF boxSize = QSizeF(200, 100))
    {
        box = new Box(boxSize);
        box->setPos(boxPos);
        resize = new ResizeDecorator(box, nullptr, keepAspect);
        rotate = new RotateDecorator(resize, nullptr);
        stage.scene.addItem(rotate);
        rotate->setViewScale(1.0); // as the scene wrapper does when it adds the decorator
    }

    // Centre of a resize handle in scene coordinates: handles are 20 screen pixels, centred on corners and placed
    // just outside the middles of the edges.
    QPointF handleCentre(Qt::WindowFrameSection section) const
    {
        // The box's rectangle in the resize decorator's coordinates, read at call time, so the
        // result follows earlier resizes. Right after build() it is (0, 0, 200, 100) for the
        // default box.
        const QRectF r = box->mapRectToParent(box->boundingRect());
        const qreal o = 10; // half of 20 plus the default pen's width, in pixels at zoom 1
        const qreal side = 21;
        QPointF topLeft;
        switch (section) {
        case Qt::TopLeftSection:
            topLeft = r.topLeft() - QPointF(o, o);
            break;
        case Qt::TopRightSection:
            topLeft = r.topRight() - QPointF(o, o);
            break;
        case Qt::BottomLeftSection:
            topLeft = r.bottomLeft() - QPointF(o, o);
            break;
        case Qt::BottomRightSection:
            topLeft = r.bottomRight() - QPointF(o, o);
            break;
        case Qt::TopSection:
            // With the 10 added at the end, the centre lies 10 above the edge: (100, -10) for the
            // default box, (200, 90) in the scene.
            topLeft = QPointF(r.center().x() - o, r.top() - 2 * o);
            break;
        case Qt::BottomSection:
            topLeft = QPointF(r.center().x() - o, r.bottom());
            break;
        case Qt::LeftSection:
            // The left handle starts a full side of 21 before the edge, so its centre is 11 to the
            // left: scene (89, 150) for the default box. The right handle starts on the edge
            // itself, with its centre at (310, 150).
            topLeft = QPointF(r.left() - side, r.center().y() - o);
            break;
        case Qt::RightSection:
            topLeft = QPointF(r.right(), r.center().y() - o);
            break;
        default:
            break;
        }
        // Half of a 20 pixel handle leads from its top left to its centre, which for a corner
        // handle is the corner itself. The mapping goes through the resize decorator, so the point
        // is right for a rotated nest too.
        return resize->mapToScene(topLeft + QPointF(10, 10));
    }

    // Looks only at direct children of the rotate decorator, so the resize decorator's own handles
    // are not found by mistake. Returns null if there is none, which rotateHandleCentre() does not
    // check.
    QGraphicsItem* rotateHandle() const
    {
        for (QGraphicsItem* item : rotate->childItems())
            if (dynamic_cast<ResizeHandleItem*>(item))
                return item;
        return nullptr;
    }
    // Computed anew on each call, because the handle travels with the rotation.
    QPointF rotateHandleCentre() const { return rotateHandle()->sceneBoundingRect().center(); }

    DecoratorStage stage;
    // Null until build() runs. None of the three is owned here: the scene owns the rotate
    // decorator, and with it the items nested inside.
    Box* box = nullptr;
    ResizeDecorator* resize = nullptr;
    RotateDecorator* rotate = nullptr;
};

// Wrapping moves the child's position and transform to the decorator and resets them on the child,
// so nothing shifts on the screen: a 50 x 20 box scaled by 2 at (100, 50) covers (100, 50, 100,
// 40) before and after.
TEST_F(DecoratorTest, TakesOverTheChildsPlacement)
{
    auto* child = new Box(QSizeF(50, 20));
    child->setPos(100, 50);
    child->setTransform(QTransform::fromScale(2, 2));
    stage.scene.addItem(child);
    const QRectF before = child->sceneBoundingRect();
    auto* decorator = new ResizeDecorator(child, nullptr, false);
    stage.scene.addItem(decorator);
    EXPECT_EQ(decorator->pos(), QPointF(100, 50));
    EXPECT_EQ(decorator->transform(), QTransform::fromScale(2, 2));
    EXPECT_EQ(child->pos(), QPointF(0, 0));
    EXPECT_TRUE(child->transform().isIdentity());
    EXPECT_EQ(child->sceneBoundingRect(), before);
    // With either flag left on, the child could be dragged or selected apart from its decorator.
    EXPECT_FALSE(child->flags() & QGraphicsItem::ItemIsMovable);
    EXPECT_FALSE(child->flags() & QGraphicsItem::ItemIsSelectable);

    // A rotation and scale of the child's own are folded into the placement: it stays where it was on the screen.
    auto* turned = new Box(QSizeF(50, 20));
    turned->setPos(300, 200);
    turned->setRotation(30);
    turned->setScale(1.5);
    stage.scene.addItem(turned);
    const QRectF turnedBefore = turned->sceneBoundingRect();
    stage.scene.addItem(new RotateDecorator(turned, nullptr));
    EXPECT_EQ(turned->rotation(), 0);
    EXPECT_EQ(turned->scale(), 1);
    const QRectF turnedAfter = turned->sceneBoundingRect();
    // The turn by 30 degrees goes through sines and cosines, so these values are compared within a
    // tolerance, unlike the exact comparison above.
    EXPECT_NEAR(turnedAfter.x(), turnedBefore.x(), 1e-9);
    EXPECT_NEAR(turnedAfter.y(), turnedBefore.y(), 1e-9);
    EXPECT_NEAR(turnedAfter.width(), turnedBefore.width(), 1e-9);
}

TEST_F(DecoratorTest, EightHandlesResizeAsDragged)
{
    struct Case
    {
        bool keepAspect;
        Qt::WindowFrameSection section;
        QPointF drag;
        QRectF expected; // the box's scene rectangle afterwards; it starts at (100, 100, 200, 100)
    };
    // Without the aspect only the dragged edges move. With it the 2:1 ratio holds: the right
    // handle dragged by 20 gives 220 x 110, the extra height split evenly above and below, hence y
    // = 95. On a corner the opposite corner stays put and here the width decides: 220 wide needs
    // 110 high, although the mouse moved only 5 vertically.
    const Case cases[] = {
        { false, Qt::RightSection, { 30, 0 }, { 100, 100, 230, 100 } },
        { false, Qt::LeftSection, { 30, 0 }, { 130, 100, 170, 100 } },
        { false, Qt::TopSection, { 0, -10 }, { 100, 90, 200, 110 } },
        { false, Qt::BottomSection, { 0, 10 }, { 100, 100, 200, 110 } },
        { false, Qt::TopLeftSection, { -20, -5 }, { 80, 95, 220, 105 } },
        { false, Qt::TopRightSection, { 20, -5 }, { 100, 95, 220, 105 } },
        { false, Qt::BottomLeftSection, { -20, 5 }, { 80, 100, 220, 105 } },
        { false, Qt::BottomRightSection, { 20, 5 }, { 100, 100, 220, 105 } },
        { true, Qt::RightSection, { 20, 0 }, { 100, 95, 220, 110 } },
        { true, Qt::LeftSection, { -20, 0 }, { 80, 95, 220, 110 } },
        { true, Qt::TopSection, { 0, -10 }, { 90, 90, 220, 110 } },
        { true, Qt::BottomSection, { 0, 10 }, { 90, 100, 220, 110 } },
        { true, Qt::TopLeftSection, { -20, -5 }, { 80, 90, 220, 110 } },
        { true, Qt::TopRightSection, { 20, -5 }, { 100, 90, 220, 110 } },
        { true, Qt::BottomLeftSection, { -20, 5 }, { 80, 100, 220, 110 } },
        { true, Qt::BottomRightSection, { 20, 5 }, { 100, 100, 220, 110 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "section " << c.section << " aspect " << c.keepAspect);
        build(c.keepAspect);
        QSignalSpy resized(resize, &ResizeDecorator::itemResized);
        QSignalSpy moved(rotate, &RotateDecorator::itemMoved);
        // Taken before the press and kept, since handleCentre() follows the box and would give
        // another point once the drag has resized it.
        const QPointF start = handleCentre(c.section);
        stage.press(start);
        stage.moveTo(start + c.drag);
        EXPECT_EQ(resized.count(), 0); // reported once, after the release
        stage.release(start + c.drag);
        const QRectF r = box->sceneBoundingRect();
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-6);
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-6);
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-6);
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-6);
        EXPECT_EQ(resized.count(), 1);
        EXPECT_EQ(moved.count(), 0);
        EXPECT_EQ(rotate->pos(), QPointF(100, 100)); // only the inner decorator moved
        // Takes the whole nest out of the scene. Left in place, it would overlap the nest of the
        // next case and could receive its mouse events.
        delete rotate;
    }
}

TEST_F(DecoratorTest, AHandleIsTakenWhereThePressWasThoughThePointerHasMovedOn)
{
    // The right handle and the rotate handle, each pressed while the pointer is already 20 or 40 pixels further on.
    build(false);
    QSignalSpy resized(resize, &ResizeDecorator::itemResized);
    QSignalSpy moved(rotate, &RotateDecorator::itemMoved);
    const QPointF right = handleCentre(Qt::RightSection);
    // The first point is where the button went down, the second where the pointer already stands.
    stage.pressWithPointerAt(right, right + QPointF(20, 0));
    stage.moveTo(right + QPointF(40, 0));
    stage.release(right + QPointF(40, 0));
    // The width grows by 40, the full way from the press to the release, and not by the 20 that
    // remained from the pointer's position.
    EXPECT_EQ(box->sceneBoundingRect(), QRectF(100, 100, 240, 100));
    EXPECT_EQ(resized.count(), 1);

    QSignalSpy rotated(rotate, &RotateDecorator::itemRotated);
    // Read after the resize, because widening the box has moved its centre.
    const QPointF pivot = resize->sceneBoundingRect().center();
    const QPointF handle = rotateHandleCentre();
    stage.pressWithPointerAt(handle, handle + QPointF(40, 0));
    stage.moveTo(pivot + QPointF(150, 0));
    stage.release(pivot + QPointF(150, 0));
    EXPECT_NEAR(rotate->rotation(), 90, 1.0);
    EXPECT_EQ(rotated.count(), 1);
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(rotate->pos(), QPointF(100, 100)); // turned, not dragged away
}

// Checks box->sizes besides the signal, so a size passed to the child without a report would be
// noticed too.
TEST_F(DecoratorTest, PressWithoutResizeReportsNothing)
{
    build(false);
    QSignalSpy resized(resize, &ResizeDecorator::itemResized);
    const QPointF right = handleCentre(Qt::RightSection);
    stage.press(right);
    stage.release(right);
    EXPECT_EQ(resized.count(), 0);
    EXPECT_TRUE(box->sizes.isEmpty());
}

TEST_F(DecoratorTest, HiddenHandlesNeverResize)
{
    build(false);
    resize->setAvailableHandles({ Qt::LeftSection, Qt::RightSection });
    QSignalSpy resized(resize, &ResizeDecorator::itemResized);
    int visibleHandles = 0;
    // Handles that are not available stay children of the decorator, so they are counted by
    // visibility. The cast leaves out the box, which is a child as well.
    for (QGraphicsItem* item : resize->childItems())
        visibleHandles += dynamic_cast<ResizeHandleItem*>(item) && item->isVisible() ? 1 : 0;
    EXPECT_EQ(visibleHandles, 2);

    // The corner is at (300, 200), so the press at (305, 205) lies within the 10 pixels a visible
    // corner handle would reach and yet outside the box, where it cannot start a drag of the body.
    const QPointF corner = handleCentre(Qt::BottomRightSection) + QPointF(5, 5); // off the box, where a handle was
    stage.drag(corner, corner + QPointF(30, 30));
    EXPECT_EQ(resized.count(), 0);
    EXPECT_TRUE(box->sizes.isEmpty());
}

// The box is 200 wide, so the first move takes the left handle 50 past the right edge and the
// second 200 past it. The second move covers a drag that goes on from an already collapsed size.
TEST_F(DecoratorTest, DraggingPastTheOppositeEdgeKeepsAFiniteSize)
{
    build(true);
    const QPointF left = handleCentre(Qt::LeftSection);
    stage.press(left);
    stage.moveTo(left + QPointF(250, 0));
    stage.moveTo(left + QPointF(400, 0));
    stage.release(left + QPointF(400, 0));
    const QRectF r = box->sceneBoundingRect();
    EXPECT_TRUE(std::isfinite(r.width()) && std::isfinite(r.height()));
    EXPECT_GE(r.width(), 1);
    EXPECT_GE(r.height(), 1);
    delete rotate;

    // A child without height has no ratio to keep: it resizes freely.
    build(true, QPointF(100, 100), QSizeF(200, 0));
    // The flat box has its bottom handle centred 10 below its line, at (200, 110). Dragging it by
    // 30 gives a height of 30 while the width stays 200.
    const QPointF bottom = handleCentre(Qt::BottomSection);
    stage.drag(bottom, bottom + QPointF(0, 30));
    EXPECT_EQ(box->sceneBoundingRect(), QRectF(100, 100, 200, 30));
}

TEST_F(DecoratorTest, RotationPointsTheHandleAtTheMouse)
{
    build(true);
    QSignalSpy rotated(rotate, &RotateDecorator::itemRotated);
    QSignalSpy moved(rotate, &RotateDecorator::itemMoved);
    const QPointF pivot = resize->sceneBoundingRect().center();
    // Right of the pivot, below it, and up to the left: turns of 90, 180 and -45 degrees from the
    // upright position.
    for (const QPointF& mouse : { pivot + QPointF(120, 0), pivot + QPointF(0, 120), pivot + QPointF(-90, -90) }) {
        stage.press(rotateHandleCentre());
        stage.moveTo(mouse);
        stage.moveTo(mouse); // the same position again changes nothing
        stage.release(mouse);
        // The angle is measured about the point the decorator really turns around, not about the
        // pivot computed before the drags.
        const QPointF centre = rotate->mapToScene(rotate->transformOriginPoint());
        const QPointF handle = rotateHandleCentre();
        // View positions are whole pixels, so the expected direction goes through the same
        // rounding as the mouse position. Without it the tolerance of 0.01 degrees would be too
        // tight.
        const QPointF target = stage.view.mapToScene(stage.view.mapFromScene(mouse));
        // Both angles come from the same formula and can be compared directly. The directions used
        // are about 0, 90 and -135 degrees, away from the jump of atan2 at 180.
        EXPECT_NEAR(qRadiansToDegrees(std::atan2(handle.y() - centre.y(), handle.x() - centre.x())),
            qRadiansToDegrees(std::atan2(target.y() - centre.y(), target.x() - centre.x())), 0.01);
    }
    // The angle is expected as -45 and not as the equivalent 315, which this comparison would
    // reject.
    EXPECT_NEAR(rotate->rotation(), 315 - 360 + 0, 1.0); // last: up and left of the pivot
    // One report for each of the three drags, although each has two moves.
    EXPECT_EQ(rotated.count(), 3);
    EXPECT_EQ(moved.count(), 0);
}

// The handle rests above the pivot and y points down, so a positive angle turns clockwise: from
// the top to the right is +90.
TEST_F(DecoratorTest, RightOfThePivotIsAQuarterTurnClockwise)
{
    build(true);
    const QPointF pivot = resize->sceneBoundingRect().center();
    stage.drag(rotateHandleCentre(), pivot + QPointF(150, 0));
    EXPECT_NEAR(rotate->rotation(), 90, 1.0);
}

// Moving the transform origin of a rotated item shifts it on the screen unless its position is
// corrected. The test therefore brings the child's centre away from the pivot while the nest is
// turned, and then only presses the handle.
TEST_F(DecoratorTest, PressOnTheRotateHandleKeepsTheTitleInPlace)
{
    build(false);
    QSignalSpy rotated(rotate, &RotateDecorator::itemRotated);
    const QPointF pivot = resize->sceneBoundingRect().center();
    stage.drag(rotateHandleCentre(), pivot + QPointF(150, 0)); // a quarter turn
    const QPointF left = handleCentre(Qt::LeftSection);
    // The difference of two mapped points turns a local direction into a scene direction. After
    // the quarter turn, 40 along the local x axis is about (0, 40) in the scene.
    const QPointF inward = resize->mapToScene(QPointF(40, 0)) - resize->mapToScene(QPointF(0, 0));
    // The left edge goes from 0 to 40 and the right edge stays at 200, so the child's centre moves
    // from 100 to 120 in local coordinates.
    stage.drag(left, left + inward); // the child's centre moves away from the pivot
    const QRectF before = box->sceneBoundingRect();
    stage.press(rotateHandleCentre());
    stage.release(rotateHandleCentre());
    const QRectF after = box->sceneBoundingRect();
    EXPECT_NEAR(after.x(), before.x(), 1e-6);
    EXPECT_NEAR(after.y(), before.y(), 1e-6);
    EXPECT_NEAR(after.width(), before.width(), 1e-6);
    EXPECT_EQ(rotated.count(), 1); // the press without a move reports no rotation
}

// The body is pressed at its centre, away from all handles. A click without a move reports
// nothing; a drag reports once, however many moves it has.
TEST_F(DecoratorTest, DraggingTheBodyMovesTheOuterDecorator)
{
    build(false);
    QSignalSpy moved(rotate, &RotateDecorator::itemMoved);
    QSignalSpy rotated(rotate, &RotateDecorator::itemRotated);
    QSignalSpy resized(resize, &ResizeDecorator::itemResized);
    stage.press({ 200, 150 });
    stage.release({ 200, 150 });
    EXPECT_EQ(moved.count(), 0);

    stage.press({ 200, 150 });
    stage.moveTo({ 210, 155 });
    stage.moveTo({ 215, 160 });
    stage.release({ 215, 160 });
    EXPECT_EQ(moved.count(), 1);
    // The drag goes from (200, 150) to (215, 160), so 15 and 10 are added to the start position
    // (100, 100).
    EXPECT_EQ(rotate->pos(), QPointF(115, 110));
    EXPECT_EQ(rotated.count(), 0);
    EXPECT_EQ(resized.count(), 0);

    QSignalSpy geometry(rotate, &RotateDecorator::geometryChanged);
    rotate->setPos(0, 0);
    EXPECT_GE(geometry.count(), 1);
    // A position set by code changes the geometry but does not count as a move by the user, so the
    // count is still the one from the drag.
    EXPECT_EQ(moved.count(), 1);
}

TEST_F(DecoratorTest, HandlesKeepTheirScreenSizeAtAnyZoom)
{
    build(true);
    for (qreal zoom : { 1.0, 2.0, 0.5 }) {
        stage.view.setTransform(QTransform::fromScale(zoom, zoom));
        rotate->setViewScale(1 / zoom); // scene units per screen pixel
        // The value was set on the outer decorator only; the inner one must have received it from
        // there.
        EXPECT_DOUBLE_EQ(resize->viewScale(), 1 / zoom);
        // The first entry is the rotate handle. The null stands for a resize handle, which the
        // loop below looks up, keeping the last one found.
        for (QGraphicsItem* handle : { rotateHandle(), static_cast<QGraphicsItem*>(nullptr) }) {
            QGraphicsItem* measured = handle;
            if (!measured)
                for (QGraphicsItem* item : resize->childItems())
                    if (dynamic_cast<ResizeHandleItem*>(item))
                        measured = item;
            const QRect onScreen = stage.view.mapFromScene(measured->sceneBoundingRect()).boundingRect();
            // 21 is the handle's side as in handleCentre(). The tolerance allows for the rounding
            // to whole pixels when the rectangle is mapped to the view.
            EXPECT_NEAR(onScreen.width(), 21, 1.5) << "zoom " << zoom;
        }
    }
}

TEST_F(DecoratorTest, ViewScaleCompensatesTheDecoratorsOwnScale)
{
    auto* child = new Box(QSizeF(10, 10));
    child->setTransform(QTransform::fromScale(4, 2));
    auto* decorator = new ResizeDecorator(child, nullptr, false);
    stage.scene.addItem(decorator);
    decorator->setViewScale(2.0);
    // The decorator has taken over the child's scale of 4 by 2. Its horizontal factor is divided
    // out: 2.0 / 4 = 0.5.
    EXPECT_DOUBLE_EQ(decorator->viewScale(), 0.5);
}

TEST_F(DecoratorTest, HandlePlacementWithoutAView)
{
    // Declared before the decorator, so it is destroyed after it and the stylingObject pointer
    // does not outlive its target.
    QObject styling;
    styling.setProperty("decoratorPen", QPen(Qt::green, 2));
    auto* child = new Box(QSizeF(100, 50));
    ResizeDecorator decorator(child, nullptr, false);
    // The pen has to be known before setViewScale(), after which the handles are looked up at the
    // place that fits a pen 2 wide.
    decorator.stylingObject = &styling;
    decorator.setViewScale(0.5);
    QGraphicsItem* topLeft = nullptr;
    // The corner handle is recognised by its position: half of 20 plus the pen's width of 2 is 11.
    for (QGraphicsItem* item : decorator.childItems())
        if (dynamic_cast<ResizeHandleItem*>(item) && item->pos() == QPointF(-11, -11))
            topLeft = item;
    ASSERT_NE(topLeft, nullptr);
    // A width of 20 in the handle's own units becomes 10 in the decorator at a view scale of 0.5.
    EXPECT_NEAR(topLeft->mapRectToParent(QRectF(0, 0, 20, 20)).width(), 10, 1e-9);
}

TEST_F(DecoratorTest, ForwardsByNameAndSkipsChildrenWithoutSlots)
{
    // Declares no slots, so calls made by name find no receiver in it and have to pass without
    // effect.
    struct Plain : QGraphicsObject
    {
        QRectF boundingRect() const override { return QRectF(0, 0, 10, 10); }
        void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override { }
    };
    auto* plain = new Plain;
    RotateDecorator decorator(plain, nullptr);
    QSignalSpy decoration(&decorator, &RotateDecorator::decorationChanged);
    decorator.setSize(QSizeF(5, 5));
    decorator.setHighlight(true);
    decorator.setEditable(true, QPointF(1, 1));
    // The three calls together announce a changed decoration once, even though the child took none
    // of them.
    EXPECT_EQ(decoration.count(), 1);

    build(false);
    rotate->setHighlight(true);
    // The highlight set on the outermost decorator passes through the resize decorator and reaches
    // the box exactly once.
    EXPECT_EQ(box->highlights, QList<bool> { true });
}

TEST_F(DecoratorTest, DoubleClickStartsEditingAtTheClickedPointOfTheTitle)
{
    build(false);
    // Shifts the inner decorator within the outer one, so that a point not mapped between the
    // levels would show: (10, 5) in the rotate decorator is (6, 5) in the box.
    resize->setPos(4, 0);
    stage.doubleClick(rotate->mapToScene(QPointF(10, 5)));
    ASSERT_FALSE(box->editPoints.isEmpty());
    EXPECT_EQ(box->editPoints.last(), QPointF(6, 5));
}

TEST_F(DecoratorTest, FocusHighlightsTheOutermostDecorator)
{
    // Qt accepts a scene event filter only between items of the same scene, so the nest is in the
    // scene before the handlers are installed.
    build(false);
    // As the title editors do: three handlers on the resize decorator, filtering the three levels.
    for (QGraphicsItem* watched : std::initializer_list<QGraphicsItem*> { resize, rotate, box })
        watched->installSceneEventFilter(new FocusHandler(resize));
    stage.press({ 200, 150 });
    stage.release({ 200, 150 });
    // The press may give the focus to either item; both are watched, so the highlight has to
    // follow in both cases.
    ASSERT_TRUE(stage.scene.focusItem() == box || stage.scene.focusItem() == rotate);
    EXPECT_EQ(box->highlights.last(), true);
    stage.press({ 550, 380 }); // empty scene: focus leaves
    stage.release({ 550, 380 });
    EXPECT_EQ(box->highlights.last(), false);

    // Focus given and taken by code has the same effect as focus that comes with a click.
    box->setFocus();
    EXPECT_EQ(box->highlights.last(), true);
    box->clearFocus();
    EXPECT_EQ(box->highlights.last(), false);
}

// At namespace scope because a Qt message handler is a plain function and cannot carry a pointer
// to the test's data.
QStringList handleMessages;

void collectHandleMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    handleMessages << message;
}

// The press goes on to the item below, and a press, which comes with every click on a title's handles, logs nothing.
TEST(DecoratorHandleProxy, LeavesThePressToTheItemBelow)
{
    DecoratorStage stage;
    auto* below = new Box(QSizeF(100, 100));
    stage.scene.addItem(below);
    // Only a movable item reacts to the drag, which shows whether the press came through the
    // proxy.
    below->setFlag(QGraphicsItem::ItemIsMovable);
    auto* proxy = new DecoratorHandleProxy(new QLabel("handle"), below);
    proxy->setPos(10, 10);
    handleMessages.clear();
    // Installed for the drag alone and put back before the checks, so that later messages go their
    // usual way.
    const QtMessageHandler previous = qInstallMessageHandler(collectHandleMessage);
    stage.drag({ 15, 15 }, { 45, 35 });
    qInstallMessageHandler(previous);
    // The press at (15, 15) hits the proxy placed at (10, 10); the drag to (45, 35) moves the item
    // below by (30, 20).
    EXPECT_EQ(below->pos(), QPointF(30, 20));
    EXPECT_TRUE(handleMessages.isEmpty()) << handleMessages.join("\n").toStdString();
}

} // namespace
