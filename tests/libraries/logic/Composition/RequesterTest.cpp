#include "logic/Composition/TransitionSettingsRequester.h"
#include "logic/Transition/Kinds.h"
#include "logic/Transition/SettingsFactory.h"

#include "Probe.h"

#include "Korrin/Proc/SettingsTransitions.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

template <class... Kinds> std::vector<std::function<Transition::Object*()>> makers()
{
    return { [] { return static_cast<Transition::Object*>(new Kinds()); }... };
}

TEST(TransitionSettingsRequester, GetsARecordForEveryKind)
{
    Transition::SettingsFactory factory;
    using namespace Transition;
    const auto all = makers<FadeInFadeOut, Crossfade, KenBurns, Blur, OrigamiPleats, OrigamiValley, OrigamiFlips, Smear,
        BarnDoor, Circle, SlidingDoor, Slide, Radial, DirectCrossFade, Wipe, Matrix, Ripple, Snake, Zoom, Scale, Blinds,
        Push, Lens, Spiral, Disintegrate, Shatter, RippleSmooth, Pinwheel, Waterbrush, Roll, Twist, Pageturn>();
    ASSERT_EQ(32u, all.size());
    for (const auto& make : all) {
        const std::unique_ptr<Transition::Object> transition(make());
        const Transition::SettingsRequester requester(transition.get());
        ASSERT_NE(nullptr, requester.settings) << "kind " << transition->id;
        EXPECT_FALSE(requester.settings->GetClassId().empty());
    }
    KenBurns kenBurns;
    const Transition::SettingsRequester requester(&kenBurns);
    ASSERT_NE(nullptr, requester.settings);
    EXPECT_EQ(Korrin::Proc::SettingsTransitionKenBurns::CLASS_ID, requester.settings->GetClassId());
}

TEST(TransitionSettingsRequester, GetsNothingForAnIdWithoutAKindOrOfAnotherKind)
{
    Transition::SettingsFactory factory;
    Transition::Object bare;
    Transition::Crossfade misnamed;
    misnamed.id = Transition::KenBurns().id;
    for (const Transition::Object* transition :
        { static_cast<const Transition::Object*>(&bare), static_cast<const Transition::Object*>(&misnamed) }) {
        const Transition::SettingsRequester requester(transition);
        EXPECT_EQ(nullptr, requester.settings);
    }
}

// Replies about another transition while a requester lives.
class Replier : public Message::Publisher<Transition::Details::SettingsNotification>
{
public:
    Replier()
        : Message::Details::Agent("Replier", false)
    { }
    using Message::Publisher<Transition::Details::SettingsNotification>::publish;
};

TEST(TransitionSettingsRequester, IgnoresRepliesAboutOtherTransitions)
{
    Transition::SettingsFactory factory;
    Transition::Crossfade mine;
    Transition::Crossfade other;
    const Transition::SettingsRequester requester(&mine);
    const Korrin::Proc::Settings* kept = requester.settings;
    ASSERT_NE(nullptr, kept);
    Replier replier;
    std::unique_ptr<Korrin::Proc::Settings> stray(new Korrin::Proc::SettingsTransitionKenBurns());
    replier.publish(Transition::Details::SettingsNotification(&other, stray.get()));
    EXPECT_EQ(kept, requester.settings);
}

TEST(TransitionSettingsRequester, WritesThreeLinesUnderItsName)
{
    Transition::Crossfade transition;
    Probe::Verbosity verbose(2);
    Probe::LogCapture capture;
    {
        const Transition::SettingsRequester requester(&transition);
    }
    const auto lines = capture.texts("Transition::SettingsRequester: ");
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("Transition::SettingsRequester: created", lines[0]);
    EXPECT_NE(std::string::npos, lines[1].find("SettingsRequest")) << lines[1];
    EXPECT_EQ("Transition::SettingsRequester: destroyed", lines[2]);
}

} // namespace
