/*
 * Checks that an effect on a scene item cuts its drawing to a rectangle, by rendering a red 100 x
 * 100 square and reading single pixels. draw() can set a clip on the painter beforehand and
 * records the clip found after the scene is drawn.
 */
#include "KQt/Scene/GraphicsEffectClip.h"

#include "SvgTestSupport.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>

using namespace SvgTest;

namespace {

class GraphicsEffectClipTest : public ::testing::Test
{
protected:
    GraphicsEffectClipTest()
    {
        item = scene.addRect(0, 0, 100, 100, Qt::NoPen, Qt::red);
        effect = new GraphicsEffectClip(QRectF(0, 0, 50, 50), nullptr);
        item->setGraphicsEffect(effect); // the item owns the effect
        scene.setSceneRect(0, 0, 100, 100);
    }
    // A null rectangle, the default, means that no clip is set beforehand.
    QImage draw(const QRect& painterClip = QRect())
    {
        return render([&](QPainter& p) {
            if (!painterClip.isNull())
                p.setClipRect(painterClip);
            scene.render(&p, QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100));
            // Read inside the callback, while the painter is still at hand.
            clipAfterDrawing = p.hasClipping() ? p.clipBoundingRect() : QRectF();
        });
    }
    QGraphicsScene scene;
    QGraphicsRectItem* item = nullptr;
    GraphicsEffectClip* effect = nullptr;
    QRectF clipAfterDrawing;
};

TEST_F(GraphicsEffectClipTest, ShowsOnlyTheClipRectangle)
{
    const QImage image = draw();
    EXPECT_TRUE(colorNear(image.pixel(25, 25), Qt::red));
    EXPECT_EQ(qAlpha(image.pixel(75, 75)), 0);
    EXPECT_EQ(qAlpha(image.pixel(75, 25)), 0);
    EXPECT_EQ(effect->property("clipRect").toRectF(), QRectF(0, 0, 50, 50));
}

TEST_F(GraphicsEffectClipTest, ReplacesAndRestoresAClipAlreadyOnThePainter)
{
    const QImage image = draw(QRect(10, 10, 80, 80));
    // Pixel (5, 5) lies in the effect's rectangle but outside the painter's own clip, so it is red
    // only if the clip was replaced.
    EXPECT_TRUE(colorNear(image.pixel(5, 5), Qt::red)); // the effect's rectangle replaces the painter's clip
    EXPECT_EQ(qAlpha(image.pixel(75, 75)), 0);
    EXPECT_EQ(clipAfterDrawing, QRectF(10, 10, 80, 80));
}

TEST_F(GraphicsEffectClipTest, NewRectangleShowsWithTheNextDrawing)
{
    effect->setProperty("clipRect", QRectF(50, 50, 50, 50));
    const QImage image = draw();
    EXPECT_TRUE(colorNear(image.pixel(75, 75), Qt::red));
    EXPECT_EQ(qAlpha(image.pixel(25, 25)), 0);
}

} // namespace
