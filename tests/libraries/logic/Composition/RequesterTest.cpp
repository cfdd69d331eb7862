/*
 * Checks how a transition is turned into the settings record its renderer is chosen by. A
 * requester is built on a transition and its settings are read straight afterwards, so the answer
 * has to arrive while the constructor runs. Requester and factory are never handed to each other:
 * they meet through messages, which is why most tests first create a factory that is not mentioned
 * again. The remaining cases cover ids that yield nothing, replies meant for another transition,
 * and the log.
 */
#include "logic/Composition/TransitionSettingsRequester.h"
#include "logic/Transition/Kinds.h"
#include "logic/Transition/SettingsFactory.h"

#include "../Transition/RegisteredKinds.h"
#include "Probe.h"
#include "TransitionRecords.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/Proc/SettingsTransitions.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// Every kind a project can store, as the registry knows them: each gets a record that the processing layer renders.
TEST(TransitionSettingsRequester, GetsARecordForEveryKind)
{
    Transition::SettingsFactory factory;
    const auto effects = Korrin::Core::CoreManager::Instance()->GetEffectFactory();
    const auto kinds = TransitionTest::registeredKinds();
    ASSERT_FALSE(kinds.empty());
    for (const auto& transition : kinds) {
        // The assertion on the pointer stops the test at a null record, before the lines below
        // dereference it.
        const Transition::SettingsRequester requester(transition.get());
        ASSERT_NE(nullptr, requester.settings) << transition->GetNameInArchive();
        EXPECT_FALSE(requester.settings->GetClassId().empty());
        EXPECT_TRUE(
            effects->CreateVideoTransitionEffect(requester.settings->GetClassId(), Korrin::Proc::ImplNames::DEFAULT))
            << transition->GetNameInArchive() << " has no renderer";
    }
    // The loop accepts whatever non-empty class id has a renderer; this checks one kind against
    // the exact id expected.
    Transition::KenBurns kenBurns;
    const Transition::SettingsRequester requester(&kenBurns);
    ASSERT_NE(nullptr, requester.settings);
    EXPECT_EQ(Korrin::Proc::SettingsTransitionKenBurns::CLASS_ID, requester.settings->GetClassId());
}

// The processing layer's tests hold a record of every kind the model stores, no more and no fewer.
TEST(TransitionSettingsRequester, TheProcessingTestsHoldTheRecordOfEveryKind)
{
    Transition::SettingsFactory factory;
    std::set<std::string> answered;
    for (const auto& transition : TransitionTest::registeredKinds()) {
        const Transition::SettingsRequester requester(transition.get());
        // A kind without a record is skipped here, so it shows as a difference between the sets
        // instead of a null dereference.
        if (requester.settings)
            answered.insert(requester.settings->GetClassId());
    }
    std::set<std::string> tested;
    for (const TransitionRecords::Named& named : TransitionRecords::Defaults())
        tested.insert(named.record->GetClassId());
    EXPECT_EQ(answered, tested);
}

TEST(TransitionSettingsRequester, GetsNothingForAnIdWithoutAKindOrOfAnotherKind)
{
    Transition::SettingsFactory factory;
    Transition::Object bare;
    Transition::Crossfade misnamed;
    // The id now belongs to one kind while the object is of another, so matching the id alone must
    // not produce a record.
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
    // The agent is a virtual base, so this most derived class has to initialise it itself.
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
    // The stray record is of another type and address, so accepting it would change the pointer
    // compared below.
    replier.publish(Transition::Details::SettingsNotification(&other, stray.get()));
    EXPECT_EQ(kept, requester.settings);
}

TEST(TransitionSettingsRequester, WritesThreeLinesUnderItsName)
{
    Transition::Crossfade transition;
    Probe::Verbosity verbose(2);
    Probe::LogCapture capture;
    {
        // The inner block ends the requester's life before the log is read; otherwise the third
        // line would be missing.
        const Transition::SettingsRequester requester(&transition);
    }
    const auto lines = capture.texts("Transition::SettingsRequester: ");
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("Transition::SettingsRequester: created", lines[0]);
    EXPECT_NE(std::string::npos, lines[1].find("SettingsRequest")) << lines[1];
    EXPECT_EQ("Transition::SettingsRequester: destroyed", lines[2]);
}

} // namespace
