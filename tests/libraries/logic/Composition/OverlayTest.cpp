// The title overlay: pictures of the frame's size drawn on the overlay's own thread, its time line in milliseconds,
// and the life of the scene on that thread.
#include "logic/Composition/GraphicsSceneOverlay.h"

#include "Korrin/Conf/Codes.h"

#include <QCoreApplication>
#include <QGraphicsRectItem>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using Korrin::Proc::GraphicsSceneOverlay;
using Korrin::Proc::GraphicsSceneRenderer;

// What an item saw when it was drawn or deleted.
struct Seen
{
    // The counters and flags are atomic because the render thread writes them while the test's
    // thread reads them.
    std::atomic<int> paints { 0 };
    std::atomic<int> dotsPerMetre { 0 };
    std::atomic<bool> antialiased { false };
    std::atomic<bool> deleted { false };
    std::atomic<bool> deletedOnRenderThread { false };
    // Written by the configurator on the render thread. The tests read it once Configure() has
    // returned.
    QThread* renderThread = nullptr;
};

// Reports to a Seen that lives outside the scene, so that painting and deletion can still be
// checked when the item is gone. The Seen has to outlive the item, whose destructor writes to it.
class WatchedItem : public QGraphicsRectItem
{
public:
    WatchedItem(const QRectF& rect, QColor colour, Seen& seen)
        : QGraphicsRectItem(rect)
        , seen(seen)
    {
        setBrush(colour);
        // An outline would reach beyond the rectangle and spoil the pixel checks at its edges.
        setPen(Qt::NoPen);
    }
    ~WatchedItem() override
    {
        seen.deleted = true;
        seen.deletedOnRenderThread = QThread::currentThread() == seen.renderThread;
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        ++seen.paints;
        // If the painter draws on something other than a QImage, dotsPerMetre stays 0 and the
        // check for it fails.
        if (auto* image = dynamic_cast<QImage*>(painter->device()))
            seen.dotsPerMetre = image->dotsPerMeterX();
        seen.antialiased = painter->renderHints().testFlag(QPainter::Antialiasing);
        QGraphicsRectItem::paint(painter, option, widget);
    }

private:
    Seen& seen;
};

// A scene with one watched item and a time line of `duration` ms, as the provider's configurator makes them.
GraphicsSceneRenderer::Configurator sceneWith(QRectF rect, Seen& seen, QTimeLine** timeline = nullptr)
{
    // The rectangle is copied but seen is captured by reference, since the configurator runs later
    // and on another thread. Scene and time line are made there as children of the renderer and so
    // belong to its thread.
    return [rect, &seen, timeline](GraphicsSceneRenderer* renderer) {
        seen.renderThread = QThread::currentThread();
        auto* scene = new QGraphicsScene(renderer);
        scene->setSceneRect(0, 0, 160, 120);
        scene->addItem(new WatchedItem(rect, QColor(255, 0, 0), seen));
        auto* line = new QTimeLine(10000, renderer);
        // One frame per millisecond over the ten seconds.
        line->setFrameRange(0, 10000);
        // Gives the caller the time line to connect to or to look at; it still belongs to the
        // renderer.
        if (timeline)
            *timeline = line;
        renderer->setScene(scene);
        renderer->setTimeline(line);
    };
}

struct Pixel
{
    int b, g, r, a;
};

Pixel pixel(Korrin::Proc::IDataVideo& picture, int x, int y)
{
    // Rows are LineSize bytes apart, which may be more than width * 4. The four bytes of a pixel
    // are in the order b, g, r, a, the same as the fields of Pixel.
    const uint8_t* p = picture.GetData(0) + y * picture.GetLineSize(0) + x * 4;
    return { p[0], p[1], p[2], p[3] };
}

// Takes the time in µs. Each call also checks that GetPicture leaves the crop as it was, using 7
// as a value that would not come about by itself.
boost::intrusive_ptr<Korrin::Proc::IDataVideo> pictureOf(GraphicsSceneOverlay& overlay, long long time, int w, int h)
{
    Korrin::Proc::CropInfo crop;
    crop.left = 7;
    const auto picture = overlay.GetPicture(time, Korrin::Conf::FrameInfo { uint32_t(w), uint32_t(h), 1, 1 }, crop);
    EXPECT_EQ(7, crop.left) << "the crop is left alone";
    return picture;
}

TEST(GraphicsSceneOverlay, AFreshOverlayGivesNoPicture)
{
    const boost::intrusive_ptr<GraphicsSceneOverlay> overlay(new GraphicsSceneOverlay);
    EXPECT_FALSE(pictureOf(*overlay, 0, 33, 17)) << "nothing to lay over the frame";
}

TEST(GraphicsSceneOverlay, DrawsTheSceneOneUnitToOnePixelWithTheEnginesHints)
{
    // The overlay's render thread deletes the items of its scenes, which write here: both outlive it.
    Seen seen;
    Seen outside;
    const boost::intrusive_ptr<GraphicsSceneOverlay> overlay(new GraphicsSceneOverlay);
    overlay->SetRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    overlay->Configure(sceneWith(QRectF(0, 0, 10, 10), seen));
    // The frame has the size of the scene's rectangle, 160 by 120, so scene coordinates can be
    // read as pixels.
    const auto picture = pictureOf(*overlay, 40000, 160, 120);
    ASSERT_TRUE(picture);
    EXPECT_EQ(160u, picture->GetWidth());
    EXPECT_EQ(120u, picture->GetHeight());
    EXPECT_EQ(Korrin::Conf::PIXEL_FORMAT_BGRA, picture->GetPixelFormat());
    const Pixel inside = pixel(*picture, 5, 5);
    EXPECT_EQ(255, inside.r);
    EXPECT_EQ(0, inside.b);
    EXPECT_EQ(255, inside.a);
    for (int y = 0; y < 120; ++y) {
        // The edges lie on whole pixels, so antialiasing leaves no partly covered ones: alpha is
        // 255 inside and 0 elsewhere.
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ(x < 10 && y < 10 ? 255 : 0, pixel(*picture, x, y).a) << x << "," << y;
    }
    EXPECT_EQ(1, seen.paints.load());
    // 96 dots per inch: 96 / 0.0254 is 3779.5, rounded to 3780.
    EXPECT_EQ(3780, seen.dotsPerMetre.load());
    EXPECT_TRUE(seen.antialiased);

    // An item wholly outside the frame is not drawn at all: there is no picture.
    overlay->Configure(sceneWith(QRectF(500, 500, 10, 10), outside));
    EXPECT_FALSE(pictureOf(*overlay, 40000, 160, 120));
    EXPECT_EQ(0, outside.paints.load());
}

// Titles stay in the scene out of their range: the time line hides them or fades them out.
TEST(GraphicsSceneOverlay, ItemsHiddenOrWhollyTransparentAtTheFramesTimeGiveNoPicture)
{
    const struct
    {
        const char* name;
        // A plain function pointer, which the lambdas convert to because they capture nothing.
        void (*atTime)(QGraphicsItem&, int ms); // what the time line does to the item
    } cases[] = {
        { "hidden", [](QGraphicsItem& item, int ms) { item.setVisible(ms >= 1000 && ms < 2000); } },
        { "faded out", [](QGraphicsItem& item, int ms) { item.setOpacity(ms >= 1000 && ms < 2000 ? 0.5 : 0.0); } },
        { "its parent hidden",
            [](QGraphicsItem& item, int ms) { item.parentItem()->setVisible(ms >= 1000 && ms < 2000); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        const boost::intrusive_ptr<GraphicsSceneOverlay> overlay(new GraphicsSceneOverlay);
        overlay->Configure([&seen, atTime = c.atTime](GraphicsSceneRenderer* renderer) {
            QTimeLine* line = nullptr;
            sceneWith(QRectF(20, 20, 10, 10), seen, &line)(renderer);
            // Has to come before the parent is added: at this point the watched item is the
            // scene's only one.
            QGraphicsItem* item = renderer->scene()->items().first();
            // Its rectangle is at 500, 500 but its position is still 0, 0. A child's coordinates
            // follow the position, so the watched item keeps its place at 20, 20.
            auto* parent = new QGraphicsRectItem(500, 500, 1, 1); // outside the frame; its child stays in place
            parent->setPen(Qt::NoPen);
            renderer->scene()->addItem(parent);
            item->setParentItem(parent);
            // With the time line as the context object, the handler runs on the time line's thread
            // and the connection ends with it.
            QObject::connect(line, &QTimeLine::valueChanged, line,
                [item, line, atTime](qreal) { atTime(*item, line->currentTime()); });
            // The signal comes when the time line's value changes, so the state at time 0 has to
            // be set by hand.
            atTime(*item, 0);
        });
        EXPECT_FALSE(pictureOf(*overlay, 500000, 64, 64)) << "before its range";
        // 1500000 µs are 1500 ms, inside the range from 1000 up to but not including 2000.
        const auto shown = pictureOf(*overlay, 1500000, 64, 64);
        ASSERT_TRUE(shown) << "inside its range";
        // Half opacity gives an alpha between 0 and 255, so the check asks for more than 0 to fit
        // all three cases.
        EXPECT_LT(0, pixel(*shown, 25, 25).a);
        EXPECT_FALSE(pictureOf(*overlay, 2000000, 64, 64)) << "at its end";
        // The one paint is that of the shown frame: before and after its range the item is not
        // painted at all.
        EXPECT_EQ(1, seen.paints.load());
    }
}

// Pictures come from a pool: one the stream let go of comes back cleared of its old drawing.
TEST(GraphicsSceneOverlay, APictureUsedAgainHoldsOnlyTheNewDrawing)
{
    Seen seen;
    const boost::intrusive_ptr<GraphicsSceneOverlay> overlay(new GraphicsSceneOverlay);
    overlay->Configure([&seen](GraphicsSceneRenderer* renderer) {
        QTimeLine* line = nullptr;
        sceneWith(QRectF(0, 0, 10, 10), seen, &line)(renderer);
        QGraphicsItem* item = renderer->scene()->items().first();
        QObject::connect(
            line, &QTimeLine::valueChanged, line, [item, line](qreal) { item->setPos(line->currentTime() / 100, 0); });
    });
    // The item covers x 0 to 9, then 30 to 39, then 0 to 9 again. Remains of an earlier drawing
    // would show as alpha 255 where 0 is expected.
    for (int ms : { 0, 3000, 0 }) {
        const auto picture = pictureOf(*overlay, ms * 1000LL, 64, 16);
        ASSERT_TRUE(picture);
        const int left = ms / 100;
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(x >= left && x < left + 10 ? 255 : 0, pixel(*picture, x, 4).a) << ms << " ms, x " << x;
        overlay->Reset(); // the overlay lets go of its last picture as well
    }
}

TEST(GraphicsSceneOverlay, FrameTimesReachTheTimeLineInMillisecondsTruncatedTowardZero)
{
    Seen seen;
    QTimeLine* timeline = nullptr;
    const boost::intrusive_ptr<GraphicsSceneOverlay> overlay(new GraphicsSceneOverlay);
    overlay->Configure(sceneWith(QRectF(0, 0, 10, 10), seen, &timeline));
    const struct
    {
        // Negative times tell truncation from rounding down: -1999 µs give -1 ms, where rounding
        // down would give -2.
        long long us;
        int ms;
    } cases[] = { { 1999, 1 }, { -1999, -1 }, { 999, 0 }, { -999, 0 }, { 4000000, 4000 } };
    for (const auto& c : cases) {
        // The picture is not needed; asking for it is what moves the time line.
        pictureOf(*overlay, c.us, 16, 16);
        EXPECT_EQ(c.ms, timeline->currentTime()) << c.us << " µs";
    }
}

TEST(GraphicsSceneOverlay, CountsPicturesAndKeepsOnlyTheLast)
{
    Seen seen;
    const boost::intrusive_ptr<GraphicsSceneOverlay> overlay(new GraphicsSceneOverlay);
    overlay->Configure(sceneWith(QRectF(0, 0, 10, 10), seen));
    const auto first = pictureOf(*overlay, 0, 8, 8);
    // A count of 2 means that nothing else, such as the pool, holds a counted reference to a
    // picture in use.
    EXPECT_EQ(2, first->GetRefCount()) << "ours and the overlay's";
    const auto second = pictureOf(*overlay, 40000, 8, 8);
    EXPECT_EQ(1, first->GetRefCount()) << "the overlay let go of the earlier picture";
    EXPECT_EQ(8u, first->GetWidth()) << "a held picture stays valid";
    // Moves the item out of the frame, so the next request is counted but yields no picture.
    overlay->Configure(sceneWith(QRectF(500, 500, 10, 10), seen));
    EXPECT_FALSE(pictureOf(*overlay, 80000, 8, 8));
    EXPECT_EQ(1, second->GetRefCount()) << "no picture: the overlay holds none";
    const Korrin::Core::Statistic statistic = overlay->GetStatistic();
    EXPECT_EQ("GetStatistic", statistic.name);
    EXPECT_EQ(0, statistic.value);
    // Two drawn and one empty. The count carries on across the second Configure().
    EXPECT_EQ(3u, statistic.count) << "every picture asked for counts, drawn or not";
}

TEST(GraphicsSceneOverlay, AnotherConfigurationDeletesTheFirstSceneOnTheRenderThreadFirst)
{
    Seen first;
    Seen second;
    const boost::intrusive_ptr<GraphicsSceneOverlay> overlay(new GraphicsSceneOverlay);
    overlay->Configure(sceneWith(QRectF(0, 0, 10, 10), first));
    EXPECT_NE(QThread::currentThread(), first.renderThread);
    std::atomic<bool> goneBefore { false };
    overlay->Configure([&](GraphicsSceneRenderer* renderer) {
        // Runs on the render thread before the new scene is made, and so records what the overlay
        // had cleared away by then: the old item, the scene and the time line.
        goneBefore = first.deleted.load() && !renderer->scene() && !renderer->timeline();
        sceneWith(QRectF(0, 0, 10, 10), second)(renderer);
    });
    EXPECT_TRUE(goneBefore);
    EXPECT_TRUE(first.deletedOnRenderThread);
    EXPECT_FALSE(second.deleted);
}

TEST(GraphicsSceneOverlay, TheLastReleaseDeletesTheSceneOnTheRenderThreadAndEndsIt)
{
    Seen seen;
    // A raw pointer with its reference taken by hand, so that the result of the last Release() can
    // be checked.
    auto* overlay = new GraphicsSceneOverlay;
    overlay->AddRef();
    overlay->Configure(sceneWith(QRectF(0, 0, 10, 10), seen));
    QThread* thread = seen.renderThread;
    EXPECT_TRUE(thread->isRunning());
    EXPECT_EQ(0, overlay->Release());
    // Checked directly after Release(), which therefore has to wait until the render thread has
    // deleted the scene. The item writes to seen, which ends with this test.
    EXPECT_TRUE(seen.deleted);
    EXPECT_TRUE(seen.deletedOnRenderThread);
}

TEST(GraphicsSceneOverlay, FramesCanBeDrawnFromAnyThreadWhileTheGuiThreadWaits)
{
    Seen seen;
    const boost::intrusive_ptr<GraphicsSceneOverlay> overlay(new GraphicsSceneOverlay);
    overlay->Configure(sceneWith(QRectF(0, 0, 10, 10), seen));
    // No pixel has an alpha of -1, so a reader that stored nothing would be noticed.
    std::atomic<int> alpha { -1 };
    // Asks for the picture from a third thread, neither the one that configured the overlay nor
    // the one that renders.
    std::thread reader([&] { alpha = pixel(*pictureOf(*overlay, 0, 16, 16), 2, 2).a; });
    reader.join(); // the GUI thread does not run its event loop meanwhile
    EXPECT_EQ(255, alpha.load());
}

} // namespace
