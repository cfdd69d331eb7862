// The title provider: its tables, the items it builds for rendering and editing, and what it does with bad input.
#include "TitleStage.h"

#include "KQt/Scene/TitleItem.h"
#include "KQt/Scene/TitleSvgItem.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <cmath>
#include <limits>
#include <mutex>

using namespace TitleTest;

namespace {

TEST(TitleOverlayProvider, ListsScriptsAndRolesSorted)
{
    const TitleOverlayProvider& provider = TitleOverlayProvider::instance();
    EXPECT_EQ(&provider, &TitleOverlayProvider::instance());
    // The lists are compared with their order, so a new script or role has to be added here at its
    // sorted place.
    EXPECT_EQ(provider.scripts(),
        QStringList({ "Credits", "DoodleFriendship", "Drifting", "Empty", "Frame", "HeartLabel", "LabelGeometric",
            "Line", "OneByOne", "Overlap", "RibbonAndStars", "RibbonTheEnd", "SimpleStars", "Something scrolling",
            "SunLabel", "TvExperts" }));
    EXPECT_EQ(provider.standardRoles(),
        QStringList({ "Clipping", "Creeping Line", "Fade In", "Fade In Out", "Fade Out", "Roll Down", "Roll Left",
            "Roll Right", "Roll Up", "Scrolling Credits", "Typewriter", "Zoom In", "Zoom Out" }));
    EXPECT_EQ(provider.scriptLocalized("Something scrolling"), "Something scrolling");
    EXPECT_EQ(provider.availableScriptRoles("Something scrolling"), QStringList({ "Background", "MainTitle" }));
    // An empty role list does not tell whether a script exists: "Credits" is listed above and has
    // none, and an unknown name gives the same answer.
    EXPECT_TRUE(provider.availableScriptRoles("Credits").isEmpty());
    EXPECT_TRUE(provider.availableScriptRoles("No such script").isEmpty());
    EXPECT_EQ(provider.scriptRoleLocalized("MainTitle"), "MainTitle");
    EXPECT_EQ(provider.standardRoleLocalized("Roll Up"), "Roll Up");
}

class UnknownScripts : public testing::TestWithParam<const char*>
{
};

// An unknown script still shows its items and runs their standard roles. The fade takes the whole
// range from 2000 to 6000, so the opacity is (t - 2000) / 4000: 0.5 at 4000 and 3999 / 4000 at
// 5999. The end is exclusive: at 6000 the fade has reached 1 but the item is already hidden.
TEST_P(UnknownScripts, RunEmpty)
{
    TitleStage stage;
    stage.draw(preset(GetParam(), { textItem("<p>Hello</p>", "Fade In"), svgItem() }), 2000, 6000);
    const QList<QGraphicsObject*> items = stage.items();
    ASSERT_EQ(items.size(), 2);
    const struct
    {
        int time;
        bool visible;
        double opacity;
    } steps[] = { { 1999, false, 0.0 }, { 2000, true, 0.0 }, { 4000, true, 0.5 }, { 5999, true, 3999 / 4000.0 },
        { 6000, false, 1.0 } };
    for (const auto& step : steps) {
        stage.at(step.time);
        EXPECT_EQ(items[0]->isVisible(), step.visible) << step.time;
        EXPECT_EQ(items[1]->isVisible(), step.visible) << step.time;
        EXPECT_NEAR(items[0]->opacity(), step.opacity, 1e-9) << step.time;
    }
}

// The test names come from the index, because an empty string or one with spaces is no valid test
// name. "empty" differs from the listed "Empty" only in case.
INSTANTIATE_TEST_SUITE_P(Ids, UnknownScripts, testing::Values("", "No such script", "empty"),
    [](const testing::TestParamInfo<const char*>& info) {
        return std::string(info.index == 0 ? "EmptyId" : info.index == 1 ? "UnknownId" : "WrongCase");
    });

TEST(TitleOverlayProvider, ItemsFollowTheTimeLineFromTheMomentTheyAreBuilt)
{
    TitleStage stage;
    // The time line is moved before the title is drawn and not afterwards, so the item has to read
    // the current time while it is built. If it waited for the next change, it would miss its
    // state here: (3000 - 2000) / 4000 = 0.25.
    stage.at(3000);
    stage.draw(preset("Empty", { textItem("<p>Late</p>", "Fade In") }), 2000, 6000);
    QGraphicsObject* item = stage.items().value(0);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isVisible());
    EXPECT_NEAR(item->opacity(), 0.25, 1e-9);
}

TEST(TitleOverlayProvider, ShowsAnItemFromTheFirstMillisecondOfItsRange)
{
    // A linear time line rounds some frame numbers one below the time; items follow the time itself. Every range
    // here starts at such a time.
    TitleStage stage(QSizeF(320, 180), 3000);
    std::vector<int> starts;
    for (int m = 1; m < 3000; ++m)
        if (stage.line->frameForTime(m) != m)
            starts.push_back(m);
    // Without a time whose frame number differs, the loops below would run over nothing and the
    // test would pass without checking anything.
    ASSERT_FALSE(starts.empty());
    std::vector<QGraphicsObject*> items;
    for (int start : starts)
        items.push_back(TitleOverlayProvider::instance().addTimedItem(
            textItem("<p>x</p>"), stage.timing(start, 3000), &stage.scene));
    for (size_t i = 0; i < starts.size(); ++i) {
        // Both sides of the start are checked: hidden one millisecond before, visible at the start
        // itself. An item that followed the frame number would still be hidden there, as its frame
        // is one too low.
        stage.at(starts[i] - 1);
        EXPECT_FALSE(items[i]->isVisible()) << starts[i];
        stage.at(starts[i]);
        EXPECT_TRUE(items[i]->isVisible()) << starts[i];
    }
}

TEST(TitleOverlayProvider, TitleLateInALongCompositionShowsAtItsTime)
{
    // The time line is 3000000 ms long, so an error that grows with its length would show here. At
    // 2502000 the fade is 2000 ms into its 5000, which gives 0.4.
    TitleStage stage(QSizeF(320, 180), 3000000);
    stage.draw(preset("Empty", { textItem("<p>Late</p>", "Fade In") }), 2500000, 2505000);
    QGraphicsObject* item = stage.items().value(0);
    ASSERT_TRUE(item);
    stage.at(2499999);
    EXPECT_FALSE(item->isVisible());
    stage.at(2502000);
    EXPECT_TRUE(item->isVisible());
    EXPECT_NEAR(item->opacity(), 0.4, 1e-9);
}

// The expected transform takes the 1280 x 720 title frame into a scene of the given size.
struct SceneSizeCase
{
    const char* name;
    QSizeF size;
    QTransform expected;
};

class SceneSizes : public testing::TestWithParam<SceneSizeCase>
{
};

TEST_P(SceneSizes, RescaleAfterTheItemsTransform)
{
    const SceneSizeCase& c = GetParam();
    // Moving, turning and scaling together make the order visible: with a plain scale, applying
    // the scene's transform before or after the item's own could give the same points.
    const QTransform own = QTransform().translate(100, 40).rotate(30).scale(2, 2);
    const TitleOverlayProvider& provider = TitleOverlayProvider::instance();
    // The edit items are put in no scene, so nothing else deletes them and the test has to own
    // them.
    std::unique_ptr<TitleItem> text(provider.createEditItem(textItem("<p>T</p>", "", own), c.size));
    std::unique_ptr<TitleSvgItem> svg(provider.createEditItemSvg(svgItem(animatedSvg, "", own), c.size, 0));
    // In a QTransform product the left operand is applied first, so the item's own transform acts
    // in title coordinates and the result is then fitted to the scene.
    const QTransform expected = own * c.expected;
    for (const QGraphicsItem* item :
        { static_cast<QGraphicsItem*>(text.get()), static_cast<QGraphicsItem*>(svg.get()) })
        for (const QPointF& p : { QPointF(0, 0), QPointF(50, 20), QPointF(-10, 300) }) {
            const QPointF got = item->transform().map(p);
            EXPECT_NEAR(got.x(), expected.map(p).x(), 1e-9);
            EXPECT_NEAR(got.y(), expected.map(p).y(), 1e-9);
        }
}

// The frame keeps its proportions and is centred. For 800 x 600 the smaller ratio, 800 / 1280 =
// 0.625, is used; the picture is then 720 * 0.625 = 450 high, and half of the remaining 150 moves
// it down by 75.
INSTANTIATE_TEST_SUITE_P(Provider, SceneSizes,
    testing::Values(SceneSizeCase { "TitleFrame", QSizeF(1280, 720), QTransform() },
        SceneSizeCase { "HalfSize", QSizeF(640, 360), QTransform::fromScale(0.5, 0.5) },
        SceneSizeCase { "FourByThree", QSizeF(800, 600), QTransform(0.625, 0, 0, 0.625, 0, 75) }),
    [](const testing::TestParamInfo<SceneSizeCase>& info) { return std::string(info.param.name); });

TEST(TitleOverlayProvider, EditItemsAreBuiltAsTheEditorsExpect)
{
    const TitleOverlayProvider& provider = TitleOverlayProvider::instance();
    Overlay::Item text = textItem("<p>plain <b>bold</b> <span style=\"color:#00ff00\">green</span></p>");
    text.textWidth = 321;
    text.outline.color = 0xFF123456;
    text.outline.width = 3;
    std::unique_ptr<TitleItem> ti(provider.createEditItem(text, QSizeF(1280, 720)));
    EXPECT_EQ(ti->textWidth(), 321);
    // The origin must be the centre of the text as laid out at its final width, because the width
    // decides where lines break and so how large the bounding rectangle is. An origin set before
    // the width would be stale.
    EXPECT_EQ(ti->transformOriginPoint(), ti->boundingRect().center());
    QTextDocument* document = ti->document();
    EXPECT_EQ(document->toPlainText(), "plain bold green");
    // A cursor gives the format of the character before it, so the walk starts at 1. The count of
    // characters includes the paragraph end that Qt adds to the document.
    for (int position = 1; position < document->characterCount() - 1; ++position) {
        QTextCursor cursor(document);
        cursor.setPosition(position);
        const QPen outline = cursor.charFormat().textOutline();
        EXPECT_EQ(outline.color(), QColor(0x12, 0x34, 0x56)) << position;
        EXPECT_EQ(outline.width(), 3) << position;
    }
    // The outline reaches every character without flattening the rest of the format.
    QTextCursor bold(document);
    // Position 8 has the "o" of "bold" before it, position 3 the "a" of "plain", and position 14
    // an "e" of "green".
    bold.setPosition(8);
    EXPECT_EQ(bold.charFormat().fontWeight(), QFont::Bold);
    QTextCursor plain(document);
    plain.setPosition(3);
    EXPECT_NE(plain.charFormat().fontWeight(), QFont::Bold);
    QTextCursor green(document);
    green.setPosition(14);
    EXPECT_EQ(green.charFormat().foreground().color(), QColor("#00ff00"));

    Overlay::Item picture = svgItem();
    picture.outline.color = 0xFFFF8000;
    picture.outline.width = 2;
    std::unique_ptr<TitleSvgItem> svg(provider.createEditItemSvg(picture, QSizeF(1280, 720), 0));
    EXPECT_EQ(svg->duration(), 0);
    // The comparison covers the whole flag set, so an item that was also movable or selectable
    // would fail. An editor that needs such flags has to set them itself.
    EXPECT_EQ(svg->flags(), QGraphicsItem::ItemClipsToShape);
    EXPECT_EQ(svg->cacheMode(), QGraphicsItem::NoCache);
    EXPECT_EQ(svg->zValue(), 0);
    EXPECT_EQ(svg->lineParams().color(), QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(svg->transformOriginPoint(), QPointF(100, 60));
}

// The item's time is the distance from the range start, held between 0 and the duration of 9000 -
// 5000 = 4000. The speed of 2 is kept apart and does not scale this time: at 7000 it is 2000, not
// 4000.
TEST(TitleOverlayProvider, SvgItemPlaysFromItsOwnTimeZeroAtTheRangeStart)
{
    TitleStage stage;
    stage.draw(preset("Empty", { svgItem() }, 2.0), 5000, 9000);
    auto* svg = dynamic_cast<TitleSvgItem*>(stage.items().value(0));
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->duration(), 4000);
    EXPECT_EQ(svg->animationSpeed(), 2.0);
    const struct
    {
        int time;
        int itemTime;
    } steps[] = { { 0, 0 }, { 5000, 0 }, { 5001, 1 }, { 7000, 2000 }, { 9000, 4000 }, { 12000, 4000 } };
    for (const auto& step : steps) {
        stage.at(step.time);
        EXPECT_EQ(svg->currentTime(), step.itemTime) << step.time;
    }
}

TEST(TitleOverlayProvider, ItemWithoutKnownRoleGetsNoAnimationAndShowsOnlyInItsRange)
{
    for (const char* role : { "", "No such role" }) {
        TitleStage stage;
        const TitleOverlayProvider& provider = TitleOverlayProvider::instance();
        QGraphicsObject* item
            = provider.addTimedItem(textItem("<p>Still</p>", role), stage.timing(1000, 3000), &stage.scene);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->scene(), &stage.scene);
        // The search goes through the item's QObject children, so it finds an animation that is
        // parented to the item.
        EXPECT_EQ(item->findChildren<QAbstractAnimation*>().size(), 0) << role;
        EXPECT_EQ(provider.createStandardRole(item, textItem("", role), stage.timing(1000, 3000)), nullptr);
        const QPointF placed = item->pos();
        // The times lie on both sides of each limit: 1000 is inside the range, 3000 is already
        // outside. Opacity and position must stay the same even while the item is hidden.
        for (int t : { 0, 999, 1000, 2000, 2999, 3000, 5000 }) {
            stage.at(t);
            EXPECT_EQ(item->isVisible(), t >= 1000 && t < 3000) << role << " at " << t;
            EXPECT_EQ(item->opacity(), 1.0);
            EXPECT_EQ(item->pos(), placed);
        }
    }
}

TEST(TitleOverlayProvider, BadInputDrawsNothingAndDoesNotCrash)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    {
        SCOPED_TRACE("item type 7");
        TitleStage stage;
        Overlay::Item odd = textItem("<p>?</p>", "Fade In");
        odd.type = 7;
        // An unknown item type gives null from both calls that make an item, and drawing a preset
        // that holds one leaves the scene empty.
        EXPECT_EQ(
            TitleOverlayProvider::instance().createGraphicsItem(odd, QSizeF(1280, 720), stage.timing(0, 10)), nullptr);
        EXPECT_EQ(TitleOverlayProvider::instance().addTimedItem(odd, stage.timing(0, 1000), &stage.scene), nullptr);
        stage.draw(preset("Empty", { odd }), 0, 4000);
        EXPECT_TRUE(stage.scene.items().isEmpty());
    }
    {
        SCOPED_TRACE("malformed SVG");
        TitleStage stage(QSizeF(320, 180));
        // What counts here is the rendered picture. A broken SVG may still leave an item in the
        // scene, as long as it paints nothing at the start, within or at the end of the range.
        stage.draw(
            preset("Empty", { svgItem("<svg><rect", "Zoom In"), svgItem("not svg at all", "Roll Up") }), 0, 4000);
        for (int t : { 0, 1000, 3999 }) {
            stage.at(t);
            EXPECT_TRUE(blank(stage.render())) << t;
        }
    }
    {
        SCOPED_TRACE("end before start");
        TitleStage stage(QSizeF(320, 180));
        // No time is both at or after 4000 and before 1000, so the range is empty. The two presets
        // share one scene and cover a script with its own layout as well as roles that animate;
        // the times include both limits and one between them.
        stage.draw(preset("HeartLabel", { textItem("<p>Backwards</p>", "Fade In Out"), svgItem() }), 4000, 1000);
        stage.draw(
            preset("Empty", { textItem("<p>Backwards</p>", "Typewriter"), svgItem("", "Clipping") }), 4000, 1000);
        for (int t : { 0, 1000, 2500, 4000, 5000 }) {
            stage.at(t);
            EXPECT_TRUE(blank(stage.render())) << t;
        }
    }
    // Zero, negative, NaN and infinite speeds must all be replaced by 1, as each would spoil a
    // duration or a time computed from it.
    for (double speed : { 0.0, -2.0, nan, std::numeric_limits<double>::infinity() }) {
        SCOPED_TRACE(speed);
        TitleStage stage;
        stage.draw(preset("Frame", { textItem("<p>Speed</p>", "Fade In"), svgItem(animatedSvg, "Zoom Out") }, speed), 0,
            10000);
        const QList<QGraphicsObject*> items = stage.items();
        ASSERT_EQ(items.size(), 2);
        // Played at 1: the text over [1500, 8500] at 3, the picture at 1.
        stage.at(1500 + 7000 / 6);
        EXPECT_NEAR(items[0]->opacity(), 0.5, 1e-3);
        EXPECT_EQ(dynamic_cast<TitleSvgItem*>(items[1])->animationSpeed(), 1.0);
        stage.at(10000);
        EXPECT_NEAR(items[1]->scale(), 1.0, 1e-9);
    }
    {
        SCOPED_TRACE("no scene or time line");
        TitleStage stage;
        // With either the time line or the scene missing the call must return without drawing. The
        // first call does get a scene, so an item added before the check would be found in it.
        TitleOverlayProvider::instance().createOverlayPreset(
            preset("Empty", { textItem("<p>x</p>") }), 0, 10, nullptr, &stage.scene);
        TitleOverlayProvider::instance().createOverlayPreset(
            preset("Empty", { textItem("<p>x</p>") }), 0, 10, stage.line.get(), nullptr);
        EXPECT_TRUE(stage.scene.items().isEmpty());
    }
}

// Qt warnings while a test runs, from any thread.
class QtWarnings
{
public:
    // The message handler belongs to the whole process, so the destructor has to put the previous
    // one back. While this one is installed nothing is passed on to the previous handler.
    QtWarnings() { previous = qInstallMessageHandler(&QtWarnings::handle); }
    ~QtWarnings() { qInstallMessageHandler(previous); }
    static QStringList take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        QStringList result;
        // Swapping under the lock hands over the messages and empties the list in one step, so a
        // later call returns just what has arrived since.
        result.swap(seen);
        return result;
    }

private:
    // Qt takes a plain function pointer as handler, so this is static and so is the state it
    // fills. Qt calls it on the thread that issued the message, which is why the list needs the
    // mutex.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtDebugMsg || type == QtInfoMsg)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        seen.append(message);
    }
    static inline std::mutex mutex;
    static inline QStringList seen;
    QtMessageHandler previous;
};

// The stage, the scene and the items are created, used and destroyed on the calling thread; just
// the finished images leave it. The times cover the moment before the title, its start, several
// points within it and one after its end at 5000.
std::vector<QImage> buildAndDraw()
{
    Overlay::Preset title = preset("Empty",
        { textItem("<p style=\"font-size:48px;color:#ffffff\">Worker</p>", "Fade In Out",
              QTransform::fromTranslate(200, 200)),
            svgItem(animatedSvg, "Roll Right", QTransform::fromTranslate(600, 300)) });
    TitleStage stage(QSizeF(640, 360), 10000);
    stage.draw(title, 1000, 5000);
    std::vector<QImage> frames;
    for (int t : { 0, 1000, 1500, 2500, 3000, 4500, 6000 }) {
        stage.at(t);
        frames.push_back(stage.render());
    }
    return frames;
}

TEST(TitleOverlayProvider, WorkerThreadDrawsTheGuiThreadsPixels)
{
    QtWarnings warnings;
    const std::vector<QImage> onGui = buildAndDraw();
    std::vector<QImage> onWorker;
    // The lambda writes onWorker by reference, and the test reads it only after wait() has
    // returned true, so the two threads never use it at the same time. The thread runs the
    // function without an event loop, so drawing must not depend on one.
    std::unique_ptr<QThread> worker(QThread::create([&onWorker] { onWorker = buildAndDraw(); }));
    worker->start();
    ASSERT_TRUE(worker->wait(60000));
    // The warnings are collected over both runs, so a Qt complaint about an object or timer used
    // from the wrong thread fails the test even if the pixels agree.
    EXPECT_EQ(QtWarnings::take(), QStringList());
    // The loop below indexes both lists with one counter, so a difference in length has to stop
    // the test here.
    ASSERT_EQ(onWorker.size(), onGui.size());
    bool drewSomething = false;
    for (size_t i = 0; i < onGui.size(); ++i) {
        EXPECT_TRUE(onWorker[i] == onGui[i]) << "frame " << i;
        drewSomething = drewSomething || !blank(onGui[i]);
    }
    // Two runs that both drew nothing would also be equal, so at least one frame must show
    // something.
    EXPECT_TRUE(drewSomething);
    // The first frame is taken at 0, a second before the title starts at 1000.
    EXPECT_TRUE(blank(onGui.front())) << "nothing shows before the title";
}

} // namespace
