// Start-up registration: Transition::Register() and Effect::Register() leave one settings factory of each kind
// answering, and the catalogue in the collection.
#include "CollectionRecorder.h"
#include "Probe.h"
#include "SettingsRequester.h"

#include "Effect/AutoEnhance.h"
#include "Effect/SettingsMessages.h"
#include "logic/Effect/Registrator.h"
#include "logic/Transition/Catalogue.h"
#include "logic/Transition/Kinds.h"
#include "logic/Transition/Registrator.h"

#include <gtest/gtest.h>

namespace {

// Asks for the settings of an effect while it is being constructed and keeps the replies, so the
// number of records can be checked on a temporary.
struct EffectReplies : Message::Publisher<Effect::Details::SettingsRequest>,
                       Message::Subscriber<Effect::Details::SettingsNotification>
{
    explicit EffectReplies(const Effect::Object* effect)
        : Message::Details::Agent("EffectReplies")
    {
        // The subscription comes first, since the reply is sent while the request is being
        // published and would otherwise find no listener.
        subscribe(effect);
        publish(Effect::Details::SettingsRequest(effect));
    }
    // The record arrives as a raw pointer, and storing it in a unique_ptr makes this object its
    // owner.
    void notify(const Effect::Details::SettingsNotification& reply) override { records.emplace_back(reply.settings); }
    std::vector<std::unique_ptr<Korrin::Proc::Settings>> records;
};

TEST(StartupRegistration, FillsTheCollectionAndLeavesOneFactoryOfEachKind)
{
    // Created before the registration, because it only records requests sent while it is
    // subscribed.
    TransitionTest::CollectionRecorder collection;
    Probe::LogCapture log;
    {
        // The raised verbosity covers only the two calls whose creation messages are looked up
        // below.
        const Probe::Verbosity verbose(2);
        Transition::Register();
        Effect::Register();
    }
    EXPECT_EQ(collection.categories.size(), 12u);
    EXPECT_EQ(collection.items.size(), Transition::catalogue().size());
    const std::vector<std::string> created = log.texts();
    EXPECT_NE(std::find(created.begin(), created.end(), "Transition::SettingsFactory: created"), created.end());
    EXPECT_NE(std::find(created.begin(), created.end(), "Effect::SettingsFactory: created"), created.end());

    // From here on the replies are counted: two factories of one kind would give two records.
    Transition::Shatter shatter;
    EXPECT_EQ(TransitionTest::SettingsRequester(&shatter).records.size(), 1u);
    Effect::AutoEnhance enhance;
    EXPECT_EQ(EffectReplies(&enhance).records.size(), 1u);

    // A second call makes no second factory.
    Transition::Register();
    Effect::Register();
    EXPECT_EQ(TransitionTest::SettingsRequester(&shatter).records.size(), 1u);
    EXPECT_EQ(EffectReplies(&enhance).records.size(), 1u);
}

} // namespace
