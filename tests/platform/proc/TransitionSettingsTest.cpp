// The transition and enhancement records: their class ids, their defaults and the values their setters keep.
#include "TransitionRecords.h"
#include "TransitionRenderer.h"

#include "Korrin/Proc/SettingsEffectMagicEnhance.h"
#include "Korrin/Proc/SettingsEffectTransitions.h"
#include "Korrin/Proc/SettingsTransitions.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace Proc = Korrin::Proc;

// Checks the settings records as plain data, with no rendering involved. The tests share no state:
// each builds its own records, writes through setters or public fields and reads the values back.
// The first compares the ids of the default records with the list that TransitionClassIds gives,
// so an id present on only one side fails it. The others cover out-of-range numbers, the corner
// and centre points, and the zero defaults of the enhancement.
TEST(TransitionSettings, EveryRecordNamesItselfByAClassIdOfItsOwn)
{
    // A record of every kind the renderers' table holds, each once.
    const std::vector<TransitionRecords::Named> records = TransitionRecords::Defaults();
    std::set<std::string> ids;
    for (const auto& named : records) {
        const std::string id = named.record->GetClassId();
        EXPECT_EQ(id.rfind("transition.", 0), 0u) << id;
        EXPECT_TRUE(ids.insert(id).second) << id;
    }
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.end()), TransitionRecords::Sorted(Proc::TransitionClassIds()));
    EXPECT_EQ(Proc::SettingsTransitionCrossfade().GetClassId(), "transition.crossfade");
    EXPECT_EQ(Proc::SettingsEffectRipple().GetClassId(), Proc::SettingsEffectRipple::CLASS_ID);
    EXPECT_EQ(Proc::SettingsEffectMagicEnhance().GetClassId(), "effect.magic_enhance");
}

TEST(TransitionSettings, SettersKeepEveryThirtyTwoBitValue)
{
    // Numbers that need all 32 bits must come back as they went in, with no clamping to the named
    // directions. The -5 wraps to 4294967296 - 5 = 4294967291.
    Proc::SettingsTransitionKenBurns kenBurns;
    kenBurns.SetDirection(static_cast<Proc::SettingsTransitionKenBurns::Direction>(4294967295u));
    kenBurns.SetFade(static_cast<unsigned int>(-5));
    EXPECT_EQ(kenBurns.GetDirection(), 4294967295u);
    EXPECT_EQ(kenBurns.GetFade(), 4294967291u);

    Proc::SettingsTransitionRoll roll;
    roll.SetDir(static_cast<Proc::SettingsTransitionRoll::Direction>(-7));
    roll.SetType(Proc::SettingsTransitionRoll::TYPE_UNROLL);
    // The copy is read instead of the original, so copying has to carry the two values set as well
    // as the untouched size.
    const Proc::SettingsTransitionRoll copy = roll;
    EXPECT_EQ(copy.GetDir(), -7);
    EXPECT_EQ(copy.GetType(), 1);
    EXPECT_EQ(copy.GetSize(), 10u); // the record's own default

    Proc::SettingsEffectDirectCrossFade gradient;
    gradient.SetSmoothPart(0.125);
    gradient.direction = Proc::SettingsEffectDirectCrossFade::DIRECTION_RIGHT_DOWN;
    EXPECT_EQ(gradient.GetSmoothPart(), 0.125);
    EXPECT_EQ(gradient.direction, 7u);

    Proc::SettingsTransitionWaterbrush brush;
    brush.SetAngle(-100);
    EXPECT_EQ(brush.GetAngle(), -100);
}

TEST(TransitionSettings, RelativePointsNameCornersAndCentre)
{
    // For 0 to 3 the low bit puts x at 0 and the next bit puts y at 0, so 1 gives (0, 1) and 2
    // gives (1, 0). Any other number listed falls back to the middle, yet GetCenter still returns
    // the raw number, such as 99.
    struct Case
    {
        int center;
        double x, y;
    };
    const Case cases[] = { { 0, 1.0, 1.0 }, { 1, 0.0, 1.0 }, { 2, 1.0, 0.0 }, { 3, 0.0, 0.0 }, { 4, 0.5, 0.5 },
        { -3, 0.5, 0.5 }, { 99, 0.5, 0.5 } };
    for (const Case& c : cases) {
        const Proc::RelativePoint point(static_cast<Proc::RelativePoint::Centers>(c.center));
        EXPECT_EQ(point.GetCenter(), c.center);
        EXPECT_EQ(point.GetX(), c.x) << c.center;
        EXPECT_EQ(point.GetY(), c.y) << c.center;
    }
    Proc::SettingsEffectRipple ripple;
    ripple.SetPoint(Proc::RelativePoint(Proc::RelativePoint::CENTER_LEFT_UP));
    EXPECT_EQ(ripple.GetPoint().GetCenter(), Proc::RelativePoint::CENTER_LEFT_UP);
}

TEST(TransitionSettings, EnhancementStartsSwitchedOff)
{
    const Proc::SettingsEffectMagicEnhance enhance;
    EXPECT_EQ(enhance.contrastLevel, 0);
    EXPECT_EQ(enhance.saturationLevel, 0);
    EXPECT_EQ(enhance.whiteBalance, 0);
}
