// The title scripts: which items appear, over which ranges, at which speeds, and the movements of their own.
#include "TitleStage.h"

#include "KQt/Scene/GraphicsEffectClip.h"
#include "KQt/Scene/TitleSvgItem.h"

#include <gtest/gtest.h>

using namespace TitleTest;

namespace {

// Whether the item shows exactly over [from, to) of the time line.
void expectShownOver(TitleStage& stage, QGraphicsObject* item, std::pair<int, int> range)
{
    const auto [from, to] = range;
    // Both edges are probed from either side: for [1000, 7000) the item is hidden at 999, shown at
    // 1000 and 6999, and hidden again at 7000.
    const std::pair<int, bool> steps[] = { { from - 1, false }, { from, true }, { to - 1, true }, { to, false } };
    for (const auto& [time, visible] : steps) {
        // A range that starts at 0 has no moment before it on the time line, so that probe is left
        // out.
        if (time < 0)
            continue;
        stage.at(time);
        EXPECT_EQ(item->isVisible(), visible) << "at " << time;
    }
}

struct RangeCase
{
    const char* name;
    const char* script;
    std::vector<int> kinds; // 1 text, 2 picture, in preset order
    double speed;
    int start;
    int end;
    std::vector<std::pair<int, int>> shown; // per item drawn, in drawing order
    // Runs parallel to `shown`. In the table pictures play at the script's speed and texts at
    // three times that, except under "OneByOne", where both play at the script's speed.
    std::vector<double> speeds; // the speed each item's role plays at: 1 / scaled "Fade In" length
};

class ScriptRanges : public testing::TestWithParam<RangeCase>
{
};

TEST_P(ScriptRanges, PlaceItemsOverTheirRanges)
{
    const RangeCase& c = GetParam();
    Overlay::Preset title = preset(c.script, {}, c.speed);
    for (int kind : c.kinds)
        title.items.push_back(kind == 1 ? textItem("<p>Text</p>", "Fade In") : svgItem(animatedSvg, "Fade In"));
    // The time line is twice as long as the latest end in the table, 10000, so the moment after a
    // title can be probed too.
    TitleStage stage(QSizeF(320, 180), 20000);
    stage.draw(title, c.start, c.end);
    const QList<QGraphicsObject*> items = stage.items();
    // Ends the test on a wrong number of items, before `shown` and `speeds` are used to index
    // them.
    ASSERT_EQ(size_t(items.size()), c.shown.size());
    for (size_t i = 0; i < c.shown.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i);
        expectShownOver(stage, items[int(i)], c.shown[i]);
        // "Fade In" reaches full opacity after (end - start) / speed.
        const auto [from, to] = c.shown[i];
        // The fraction is cut off: a "Frame" text over 1500 to 8500 at speed 3 fades for 7000 / 3
        // = 2333 ms, so it is not yet opaque at 3832 and fully opaque at 3833. The range check
        // left the time line at the item's end, so this also jumps back in time, and the opacity
        // has to follow.
        const int fadeEnd = from + int((to - from) / c.speeds[i]);
        stage.at(fadeEnd - 1);
        EXPECT_LT(items[int(i)]->opacity(), 1.0) << "item " << i;
        stage.at(fadeEnd);
        EXPECT_DOUBLE_EQ(items[int(i)]->opacity(), 1.0) << "item " << i;
    }
}

const RangeCase rangeCases[] = {
    { "OneByOneNests", "OneByOne", { 1, 2, 1 }, 1, 0, 8000, { { 0, 8000 }, { 1000, 7000 }, { 2000, 6000 } },
        { 1, 1, 1 } },
    { "FrameCutsText", "Frame", { 2, 1, 1 }, 1, 0, 10000, { { 0, 10000 }, { 1500, 8500 }, { 1500, 8500 } },
        { 1, 3, 3 } },
    { "LineStaggersText", "Line", { 1, 2, 1 }, 2, 0, 10000, { { 750, 10000 }, { 0, 10000 }, { 1500, 10000 } },
        { 6, 2, 6 } },
    { "TvExperts", "TvExperts", { 2, 1 }, 1, 1000, 9000, { { 1000, 9000 }, { 1000, 9000 } }, { 1, 3 } },
    { "RibbonTheEnd", "RibbonTheEnd", { 2, 1 }, 1, 0, 9000, { { 0, 9000 }, { 1000, 9000 } }, { 1, 3 } },
    { "RibbonAndStars", "RibbonAndStars", { 1, 2 }, 2, 0, 9000, { { 1000, 9000 }, { 0, 9000 } }, { 6, 2 } },
    { "SimpleStarsDelaysPictures", "SimpleStars", { 2, 1, 2 }, 1, 0, 9000,
        { { 1500, 9000 }, { 0, 9000 }, { 1500, 9000 } }, { 1, 3, 1 } },
    { "LabelGeometric", "LabelGeometric", { 2, 1 }, 1, 0, 9000, { { 0, 9000 }, { 4000, 9000 } }, { 1, 3 } },
    { "SunLabelDelaysTheFirstPicture", "SunLabel", { 2, 2, 1 }, 2, 0, 10000,
        { { 1750, 10000 }, { 0, 10000 }, { 2250, 10000 } }, { 2, 2, 6 } },
};

// The case's name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Table, ScriptRanges, testing::ValuesIn(rangeCases),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST(TitleScripts, SomethingScrollingAddsNothing)
{
    TitleStage stage;
    stage.draw(preset("Something scrolling", { textItem("<p>a</p>", "Fade In"), svgItem() }), 0, 5000);
    // Asks the scene itself, as stage.items() lists graphics objects only and would pass over a
    // plain graphics item.
    EXPECT_TRUE(stage.scene.items().isEmpty());
}

TEST(TitleScripts, KindScriptsSkipOtherKinds)
{
    // Complete as a text but for its type, which is neither of the two kinds, so the type alone
    // decides that it is skipped.
    Overlay::Item odd = textItem("<p>odd</p>");
    odd.type = 3;
    TitleStage stage;
    stage.draw(preset("Frame", { odd, textItem("<p>t</p>") }), 0, 5000);
    EXPECT_EQ(stage.items().size(), 1);
}

// One moment of a text being uncovered. The clip is given in shares of the text's bounding width,
// which keeps the table free of font metrics: width 0.5 with left 0.25 is the middle half.
struct RevealCase
{
    const char* name;
    const char* script;
    int end;
    int time;
    bool visible;
    double clipWidthShare; // of the text's width
    double clipLeftShare;
    double opacity;
};

class RevealedText : public testing::TestWithParam<RevealCase>
{
};

TEST_P(RevealedText, OpensHoldsAndFades)
{
    const RevealCase& c = GetParam();
    TitleStage stage;
    // The picture comes first, so the text is items[1]. Its "Roll Up" role is there to be ignored:
    // the position checked at the end would give it away if it played.
    stage.draw(preset(c.script, { svgItem(), textItem("<p>Revealed</p>", "Roll Up") }), 0, c.end);
    const QList<QGraphicsObject*> items = stage.items();
    ASSERT_EQ(items.size(), 2);
    QGraphicsObject* text = items[1];
    auto* clip = qobject_cast<GraphicsEffectClip*>(text->graphicsEffect());
    ASSERT_TRUE(clip);
    stage.at(c.time);
    const QRectF br = text->boundingRect();
    EXPECT_EQ(text->isVisible(), c.visible);
    EXPECT_NEAR(clip->clipRect().width(), c.clipWidthShare * br.width(), 1e-6);
    EXPECT_NEAR(clip->clipRect().left(), br.left() + c.clipLeftShare * br.width(), 1e-6);
    EXPECT_NEAR(text->opacity(), c.opacity, 1e-9);
    EXPECT_EQ(text->pos(), QPointF(0, 0)) << "the text does not play its own role";
}

// "HeartLabel" opens from the middle over 4250 to 5400, so 4825 is halfway: half the width,
// starting a quarter in. Its last 1000 ms fade it out, giving 0.5 at 9500. "DoodleFriendship"
// opens from the left edge over 900 to 4000, the title's end, so 2450 is halfway and 3999 is 3099
// of 3100 ms.
const RevealCase revealCases[] = {
    { "HeartHiddenBefore", "HeartLabel", 10000, 4249, false, 0, 0.5, 1 },
    { "HeartOpensAtTheCentre", "HeartLabel", 10000, 4250, true, 0, 0.5, 1 },
    { "HeartHalfOpen", "HeartLabel", 10000, 4825, true, 0.5, 0.25, 1 },
    { "HeartOpen", "HeartLabel", 10000, 5400, true, 1, 0, 1 },
    { "HeartHeld", "HeartLabel", 10000, 9000, true, 1, 0, 1 },
    { "HeartFading", "HeartLabel", 10000, 9500, true, 1, 0, 0.5 },
    { "HeartHiddenAtTheEnd", "HeartLabel", 10000, 10000, false, 1, 0, 0 },
    { "DoodleOpensFromTheLeft", "DoodleFriendship", 4000, 900, true, 0, 0, 1 },
    { "DoodleHalfOpen", "DoodleFriendship", 4000, 2450, true, 0.5, 0, 1 },
    { "DoodleNoFadeAfterItOpens", "DoodleFriendship", 4000, 3999, true, 3099 / 3100.0, 0, 1 },
};

INSTANTIATE_TEST_SUITE_P(Table, RevealedText, testing::ValuesIn(revealCases),
    [](const testing::TestParamInfo<RevealCase>& info) { return std::string(info.param.name); });

TEST(TitleScripts, HeartLabelTooShortShowsOnlyThePictures)
{
    TitleStage stage;
    // The title ends at 4000, before the 4250 at which the text starts to open in the table above.
    // The text is then not added at all, rather than added and kept hidden.
    stage.draw(preset("HeartLabel", { svgItem(), textItem("<p>Never</p>"), svgItem() }), 0, 4000);
    const QList<QGraphicsObject*> items = stage.items();
    ASSERT_EQ(items.size(), 2);
    for (QGraphicsObject* item : items)
        EXPECT_TRUE(dynamic_cast<TitleSvgItem*>(item));
}

TEST(TitleScripts, CreditsRollTheUpperTextFirstWithTheOtherDirectlyBelow)
{
    TitleStage stage;
    // The first text lies below the second: the upper one leads.
    stage.draw(
        preset("Credits",
            { svgItem(), textItem("<p>Lower</p>", "Fade In", QTransform::fromTranslate(100, 500)),
                textItem("<p>Upper</p>", "Fade In", QTransform::fromTranslate(100, 100)), textItem("<p>Third</p>") }),
        1000, 9000);
    const QList<QGraphicsObject*> items = stage.items();
    // "Third" has no transform and so lies higher than the other two, yet it is left out: the pair
    // is the first two texts of the preset, and height only decides which of them leads.
    ASSERT_EQ(items.size(), 2) << "pictures and further texts are not shown";
    QGraphicsObject* lower = items[0];
    QGraphicsObject* upper = items[1];
    for (int t : { 1000, 3000, 5000, 8999 }) {
        stage.at(t);
        EXPECT_TRUE(upper->isVisible());
        // At 1000 a "Fade In" of its own would still have the text transparent.
        EXPECT_DOUBLE_EQ(upper->opacity(), 1.0) << "no own role";
        EXPECT_NEAR(lower->sceneBoundingRect().top(), upper->sceneBoundingRect().bottom(), 1e-6) << t;
    }
    stage.at(1000);
    // The roll starts with the upper text just under the 720 high scene and ends, below, with the
    // lower text just over its top edge.
    EXPECT_NEAR(upper->sceneBoundingRect().top(), 720, 1e-6);
    stage.at(9000);
    EXPECT_NEAR(lower->sceneBoundingRect().bottom(), 0, 1e-6);
    EXPECT_FALSE(upper->isVisible());
}

// Each text starts just outside its side of the 1280 wide scene, and the inner edges touch at 640
// when the title ends. Positions are still checked at 4000, where the range is over, because an
// item's bounding rectangle does not depend on its visibility.
TEST(TitleScripts, OverlapMeetsAtTheCentreLine)
{
    TitleStage stage;
    stage.draw(
        preset("Overlap", { textItem("<p>Left</p>"), textItem("<p>Right</p>", "", QTransform::fromTranslate(0, 300)) }),
        0, 4000);
    const QList<QGraphicsObject*> items = stage.items();
    ASSERT_EQ(items.size(), 2);
    stage.at(0);
    EXPECT_NEAR(items[0]->sceneBoundingRect().right(), 0, 1e-6);
    EXPECT_NEAR(items[1]->sceneBoundingRect().left(), 1280, 1e-6);
    stage.at(4000);
    EXPECT_NEAR(items[0]->sceneBoundingRect().right(), 640, 1e-6);
    EXPECT_NEAR(items[1]->sceneBoundingRect().left(), 640, 1e-6);
}

TEST(TitleScripts, DriftingCrossesQuicklyAtTheEdgesAndSlowlyInTheMiddle)
{
    TitleStage stage;
    // Speed 2 over a title of 8000 ms gives the movement of 4000 ms, which leaves the second half
    // of the title to check where the texts come to rest.
    stage.draw(preset("Drifting", { textItem("<p>One</p>"), textItem("<p>Two</p>") }, 2.0), 0, 8000);
    const QList<QGraphicsObject*> items = stage.items();
    ASSERT_EQ(items.size(), 2);
    stage.at(2000); // halfway through a movement of 4000 ms
    EXPECT_NEAR(items[0]->sceneBoundingRect().center().x(), 640, 1e-6);
    EXPECT_NEAR(items[1]->sceneBoundingRect().center().x(), 640, 1e-6);
    stage.at(1000);
    const double early = items[0]->sceneBoundingRect().right();
    stage.at(1750);
    const double nearMiddle = items[0]->sceneBoundingRect().center().x();
    EXPECT_GT(early, 0.3 * 1280) << "quick at the edge";
    // At 1750 an even crossing from edge to edge would have the centre at 560 at most, so more
    // than 600 shows that the text got ahead early and slowed down.
    EXPECT_GT(nearMiddle, 600) << "slow through the middle";
    stage.at(6000);
    // The movement is long over but the title is not: both texts wait just outside the side
    // opposite to where they came in.
    EXPECT_NEAR(items[0]->sceneBoundingRect().left(), 1280, 1e-6);
    EXPECT_NEAR(items[1]->sceneBoundingRect().right(), 0, 1e-6);
}

TEST(TitleScripts, PairScriptWithOneTextShowsItStillOverTheTitlesRangeOnly)
{
    for (const char* script : { "Credits", "Overlap", "Drifting" }) {
        TitleStage stage(QSizeF(1280, 720), 10000);
        // The "Roll Up" role would move the text if it were played. The rectangle is read before
        // the time line is moved and must stay the same before, during and after the title.
        stage.draw(
            preset(script, { textItem("<p>Alone</p>", "Roll Up", QTransform::fromTranslate(10, 20)) }), 2000, 4000);
        const QList<QGraphicsObject*> items = stage.items();
        ASSERT_EQ(items.size(), 1) << script;
        const QRectF placed = items[0]->sceneBoundingRect();
        for (int t : { 1000, 3000, 5000 }) {
            stage.at(t);
            EXPECT_EQ(items[0]->isVisible(), t == 3000) << script << " at " << t;
            EXPECT_EQ(items[0]->sceneBoundingRect(), placed);
        }
    }
}

} // namespace
