// The standard animation roles, driven from the time line as the provider wires them, and their building blocks.
#include "TitleStage.h"

#include "logic/Overlay/StandardRoles.h"

#include "KQt/Scene/GraphicsEffectClip.h"
#include "Korrin/Util/PropertyAnimationControlled.h"
#include "Korrin/Util/SequentialAnimationControlled.h"
#include "Korrin/Util/TimelineAnimationWrapper.h"
#include "Korrin/Util/VisibleCharUpdater.h"

#include <gtest/gtest.h>

#include <QPauseAnimation>

using namespace TitleTest;

namespace {

// Places titles on a test time line, moves it to a chosen moment and reads one visible property of
// the item to see whether its role has the right value. A table of cases drives this for the
// roles, with the enum naming the property to read. The remaining tests look at the animation
// objects themselves: the pauses of slow titles, the hold and fade appended to an animation, and
// the null results for unsuitable items.
enum class Probe { Opacity, Scale, Top, Bottom, Left, Right, CentreX, CentreY, ClipWidth, ClipLeft, VisibleChars };

// Positions are read in scene coordinates, so they include the item's placement and can be
// compared with the frame's edges. A missing clip effect or character updater gives -1, which
// matches no expected value in the table and so fails the case.
double probe(QGraphicsObject* item, Probe what)
{
    const QRectF r = item->sceneBoundingRect();
    switch (what) {
    case Probe::Opacity:
        return item->opacity();
    case Probe::Scale:
        return item->scale();
    case Probe::Top:
        return r.top();
    case Probe::Bottom:
        return r.bottom();
    case Probe::Left:
        return r.left();
    case Probe::Right:
        return r.right();
    case Probe::CentreX:
        return r.center().x();
    case Probe::CentreY:
        return r.center().y();
    case Probe::ClipWidth:
    case Probe::ClipLeft: {
        // The cast gives null both for no effect and for an effect of another kind.
        auto* clip = qobject_cast<GraphicsEffectClip*>(item->graphicsEffect());
        if (!clip)
            return -1;
        return what == Probe::ClipWidth ? clip->clipRect().width() : clip->clipRect().left();
    }
    case Probe::VisibleChars: {
        auto* updater = item->findChild<Korrin::Util::VisibleCharUpdater*>();
        return updater ? updater->currentVisibleChar() : -1;
    }
    }
    return -1;
}

struct RoleCase
{
    const char* name;
    const char* role;
    bool svg; // a 200 x 120 picture at (540, 300); else a text item at (100, 300)
    // Divides the time a role takes: a fade-in over a 4000 ms title lasts 2000 ms at speed 2. At
    // 0.5 it would need 8000 ms, so the title ends with opacity 0.5. Creeping Line, Scrolling
    // Credits and Clipping keep to the whole title at speed 4.
    double speed;
    int length;
    // Counted in milliseconds from the title's own start, not from the start of the time line.
    int time;
    Probe probe;
    // Zooming in runs from scale 1 to 10, so halfway it is 1 + 9 / 2 = 5.5. Typewriter ends at 6
    // for the five letters of "Hello", which makes 3 the value at half time.
    double expected;
};

class Roles : public testing::TestWithParam<RoleCase>
{
};

TEST_P(Roles, TakeTheirValueAtTheTime)
{
    const RoleCase& c = GetParam();
    TitleStage stage;
    const Overlay::Item item = c.svg ? svgItem(animatedSvg, c.role, QTransform::fromTranslate(540, 300))
                                     : textItem("<p>Hello</p>", c.role, QTransform::fromTranslate(100, 300));
    // The title starts at 1000 instead of 0, so a role that mistook time line time for its own
    // would show a wrong value.
    QGraphicsObject* gi = TitleOverlayProvider::instance().addTimedItem(
        item, stage.timing(1000, 1000 + c.length, c.speed), &stage.scene);
    // The probe dereferences the item, so a null result has to end the test here.
    ASSERT_TRUE(gi);
    stage.at(1000 + c.time);
    EXPECT_NEAR(probe(gi, c.probe), c.expected, 1e-6);
}

const RoleCase roleCases[] = {
    { "FadeInSpeed1Middle", "Fade In", false, 1, 4000, 2000, Probe::Opacity, 0.5 },
    { "FadeInSpeed1End", "Fade In", false, 1, 4000, 4000, Probe::Opacity, 1.0 },
    { "FadeInSpeed2Middle", "Fade In", false, 2, 4000, 1000, Probe::Opacity, 0.5 },
    { "FadeInSpeed2Held", "Fade In", false, 2, 4000, 3000, Probe::Opacity, 1.0 },
    { "FadeInSpeed4", "Fade In", false, 4, 4000, 500, Probe::Opacity, 0.5 },
    { "FadeInSpeedHalfStopsHalfway", "Fade In", false, 0.5, 4000, 4000, Probe::Opacity, 0.5 },
    { "FadeOutSpeed1", "Fade Out", false, 1, 4000, 1000, Probe::Opacity, 0.75 },
    { "FadeOutSpeed4Waits", "Fade Out", false, 4, 8000, 5999, Probe::Opacity, 1.0 },
    { "FadeOutSpeed4Middle", "Fade Out", false, 4, 8000, 7000, Probe::Opacity, 0.5 },
    { "FadeOutSpeed4End", "Fade Out", false, 4, 8000, 8000, Probe::Opacity, 0.0 },
    { "FadeOutSpeedHalf", "Fade Out", false, 0.5, 4000, 4000, Probe::Opacity, 0.5 },
    { "FadeInOutSpeed1Rising", "Fade In Out", false, 1, 4000, 1000, Probe::Opacity, 0.5 },
    { "FadeInOutSpeed1Peak", "Fade In Out", false, 1, 4000, 2000, Probe::Opacity, 1.0 },
    { "FadeInOutSpeed1Falling", "Fade In Out", false, 1, 4000, 3000, Probe::Opacity, 0.5 },
    { "FadeInOutSpeed4Rising", "Fade In Out", false, 4, 4000, 250, Probe::Opacity, 0.5 },
    { "FadeInOutSpeed4Held", "Fade In Out", false, 4, 4000, 2000, Probe::Opacity, 1.0 },
    { "FadeInOutSpeed4Falling", "Fade In Out", false, 4, 4000, 3750, Probe::Opacity, 0.5 },
    { "FadeInOutSpeedHalfRising", "Fade In Out", false, 0.5, 4000, 1000, Probe::Opacity, 0.25 },
    { "FadeInOutSpeedHalfPeak", "Fade In Out", false, 0.5, 4000, 2000, Probe::Opacity, 0.5 },
    { "FadeInOutTooFastHasNoFade", "Fade In Out", false, 3000, 4000, 1000, Probe::Opacity, 1.0 },
    { "RollUpStartsBelow", "Roll Up", false, 1, 4000, 0, Probe::Top, 720 },
    { "RollUpEndsAbove", "Roll Up", false, 1, 4000, 4000, Probe::Bottom, 0 },
    { "RollUpSpeed2DoneAtHalf", "Roll Up", false, 2, 4000, 2000, Probe::Bottom, 0 },
    { "RollUpSpeed2StaysOut", "Roll Up", false, 2, 4000, 3000, Probe::Bottom, 0 },
    { "RollDownStartsAbove", "Roll Down", false, 1, 4000, 0, Probe::Bottom, 0 },
    { "RollDownEndsBelow", "Roll Down", false, 1, 4000, 4000, Probe::Top, 720 },
    { "RollLeftStartsRight", "Roll Left", false, 1, 4000, 0, Probe::Left, 1280 },
    { "RollLeftEndsLeft", "Roll Left", false, 1, 4000, 4000, Probe::Right, 0 },
    { "RollRightStartsLeft", "Roll Right", false, 1, 4000, 0, Probe::Right, 0 },
    { "RollRightEndsRight", "Roll Right", false, 1, 4000, 4000, Probe::Left, 1280 },
    { "RollUpPicture", "Roll Up", true, 1, 4000, 0, Probe::Top, 720 },
    { "CreepingLineIgnoresSpeed", "Creeping Line", false, 4, 4000, 2000, Probe::CentreX, 640 },
    { "ScrollingCreditsIgnoreSpeed", "Scrolling Credits", false, 4, 4000, 2000, Probe::CentreY, 360 },
    { "ZoomInStarts", "Zoom In", true, 1, 4000, 0, Probe::Scale, 1.0 },
    { "ZoomInMiddle", "Zoom In", true, 1, 4000, 2000, Probe::Scale, 5.5 },
    { "ZoomInEndsAt10", "Zoom In", true, 1, 4000, 4000, Probe::Scale, 10.0 },
    { "ZoomInSpeed2", "Zoom In", true, 2, 4000, 2000, Probe::Scale, 10.0 },
    { "ZoomInSpeedHalf", "Zoom In", true, 0.5, 4000, 4000, Probe::Scale, 5.5 },
    { "ZoomOutStarts", "Zoom Out", true, 1, 4000, 0, Probe::Scale, 10.0 },
    { "ZoomOutEnds", "Zoom Out", true, 1, 4000, 4000, Probe::Scale, 1.0 },
    { "TypewriterNone", "Typewriter", false, 1, 4000, 0, Probe::VisibleChars, 0 },
    { "TypewriterHalf", "Typewriter", false, 1, 4000, 2000, Probe::VisibleChars, 3 },
    { "TypewriterAll", "Typewriter", false, 1, 4000, 4000, Probe::VisibleChars, 6 },
    { "TypewriterSpeed2", "Typewriter", false, 2, 4000, 2000, Probe::VisibleChars, 6 },
    { "ClippingStartsAsAStrip", "Clipping", true, 1, 4000, 0, Probe::ClipWidth, 0 },
    { "ClippingStripAtTheCentre", "Clipping", true, 1, 4000, 0, Probe::ClipLeft, 100 },
    { "ClippingHalfOpen", "Clipping", true, 4, 4000, 2000, Probe::ClipWidth, 100 },
    { "ClippingOpen", "Clipping", true, 1, 4000, 4000, Probe::ClipWidth, 200 },
};

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, Roles, testing::ValuesIn(roleCases),
    [](const testing::TestParamInfo<RoleCase>& info) { return std::string(info.param.name); });

TEST(StandardRoles, TypewriterOnAPictureGivesNoAnimation)
{
    TitleStage stage;
    QGraphicsObject* gi = TitleOverlayProvider::instance().addTimedItem(
        svgItem(animatedSvg, "Typewriter"), stage.timing(0, 4000), &stage.scene);
    ASSERT_TRUE(gi);
    // Asks for the role directly, because addTimedItem returns the item whether or not an
    // animation was made for it.
    EXPECT_EQ(TitleOverlayProvider::instance().createStandardRole(
                  gi, svgItem(animatedSvg, "Typewriter"), stage.timing(0, 4000)),
        nullptr);
    // Looks for a wrapper left behind by either call, including the one inside addTimedItem.
    EXPECT_TRUE(gi->findChildren<Korrin::Util::TimelineAnimationWrapper*>().isEmpty());
}

// At speed 0.5 a role would take 8000 ms of a 4000 ms title, leaving -4000 ms to wait.
// QPauseAnimation rejects a negative duration and keeps its default of 250 ms, so the pause has to
// be set to 0 explicitly.
TEST(StandardRoles, SlowTitlesGetNoNegativeOrDefaultPauses)
{
    for (const char* role : { "Zoom Out", "Zoom In", "Typewriter", "Fade In" }) {
        TitleStage stage;
        const Overlay::Item item
            = QByteArray(role).startsWith("Zoom") ? svgItem(animatedSvg, role) : textItem("<p>Slow</p>", role);
        QGraphicsObject* gi
            = TitleOverlayProvider::instance().addTimedItem(item, stage.timing(0, 4000, 0.5), &stage.scene);
        const QList<QPauseAnimation*> pauses = gi->findChildren<QPauseAnimation*>();
        ASSERT_EQ(pauses.size(), 1) << role;
        EXPECT_EQ(pauses[0]->duration(), 0) << role;
    }
}

struct FadeOutCase
{
    const char* name;
    int total;
    // How long the finished animation stands still, in milliseconds, before any fade begins.
    int hold;
    int fade; // 0: none
};

class FadeOutAfterAnimation : public testing::TestWithParam<FadeOutCase>
{
};

// The appended hold is at least 1000 ms, and the fade gets what is left, up to the 1000 ms passed
// as the last argument.
TEST_P(FadeOutAfterAnimation, HoldsAtLeastASecond)
{
    const FadeOutCase& c = GetParam();
    TitleStage stage;
    QGraphicsObject* item = TitleOverlayProvider::instance().createGraphicsItem(
        textItem("<p>x</p>"), QSizeF(1280, 720), stage.timing(0, c.total));
    // The item must be in a scene before the fade is added, since the building blocks return null
    // otherwise.
    stage.scene.addItem(item);
    // Rotation is animated because it leaves opacity alone, so the fade can be measured
    // separately.
    auto* animation = new Korrin::Util::PropertyAnimationControlled(item, "rotation", item);
    animation->setStartValue(0.0);
    animation->setEndValue(90.0);
    animation->setDuration(1000);
    Korrin::Util::SequentialAnimationControlled* group = addFadeOutToAnimation(animation, item, c.total, 1000);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->parent(), item);
    // The group holds the animation, the hold and perhaps a fade. A wrong count ends the test
    // before animationAt(2) is used.
    ASSERT_EQ(group->animationCount(), c.fade ? 3 : 2);
    EXPECT_EQ(group->animationAt(0), animation);
    EXPECT_EQ(group->animationAt(1)->duration(), c.hold);
    if (c.fade) {
        EXPECT_EQ(group->animationAt(2)->duration(), c.fade);
    }

    auto& wrapper = *new Korrin::Util::TimelineAnimationWrapper(group, item);
    // This is the last moment of the hold: still fully opaque, with the rotation kept at its end
    // value.
    wrapper.setCurrentTime(1000 + c.hold);
    EXPECT_DOUBLE_EQ(item->opacity(), 1.0);
    EXPECT_DOUBLE_EQ(item->rotation(), 90.0);
    if (c.fade) {
        // Half of the fade: 4500 for the 5000 ms total and 2250 for the 2500 ms one.
        wrapper.setCurrentTime(1000 + c.hold + c.fade / 2);
        EXPECT_NEAR(item->opacity(), 0.5, 1e-9);
        wrapper.setCurrentTime(c.total);
        EXPECT_NEAR(item->opacity(), 0.0, 1e-9);
    }
}

// After the 1000 ms animation, a total of 5000 splits into 3000 + 1000 and 2500 into 1000 + 500.
// With 1800 only 800 ms remain, so the hold stays 1000, runs past the total, and there is no fade.
INSTANTIATE_TEST_SUITE_P(Totals, FadeOutAfterAnimation,
    testing::Values(FadeOutCase { "Total5000", 5000, 3000, 1000 }, FadeOutCase { "Total2500", 2500, 1000, 500 },
        FadeOutCase { "Total1800", 1800, 1000, 0 }),
    [](const testing::TestParamInfo<FadeOutCase>& info) { return std::string(info.param.name); });

TEST(StandardRoles, BuildingBlocksRefuseItemsOutsideAScene)
{
    TitleStage stage;
    // No scene owns this item, so the test holds it in a unique_ptr.
    std::unique_ptr<QGraphicsObject> loose(
        TitleOverlayProvider::instance().createGraphicsItem(svgItem(), QSizeF(1280, 720), stage.timing(0, 1000)));
    EXPECT_EQ(createRollAnimation(loose.get(), stage.timing(0, 1000), true, true, 0, 0, QEasingCurve::Linear), nullptr);
    EXPECT_EQ(createZoomAnimation(loose.get(), stage.timing(0, 1000), true), nullptr);
    EXPECT_EQ(addFadeOutToAnimation(nullptr, loose.get(), 1000, 100), nullptr);
}

} // namespace
