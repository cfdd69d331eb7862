// The effect settings factory and the auto-enhance record: which switches give which levels, and which effects get no
// record.
#include "Probe.h"

#include "Effect/AutoEnhance.h"
#include "Effect/SettingsMessages.h"
#include "logic/Effect/Registrator.h"
#include "logic/Effect/SettingsFactory.h"

#include "Korrin/Proc/SettingsEffectMagicEnhance.h"

#include "serialize/Cloner.h"
#include "serialize/ObjectFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Enhancement = Korrin::Proc::SettingsEffectMagicEnhance;

// Asks for the record of one effect the way a clip's video source does, and keeps what comes back.
class EffectRequester : public Message::Publisher<Effect::Details::SettingsRequest>,
                        public Message::Subscriber<Effect::Details::SettingsNotification>
{
public:
    // Agent is a virtual base shared by the publisher and subscriber halves, so this most derived
    // class has to construct it.
    explicit EffectRequester(const Effect::Object* effect)
        : Message::Details::Agent("EffectRequester")
    {
        // Subscribing comes first because the tests read the records as soon as the constructor
        // returns: the reply arrives while publish runs, and a later subscription would miss it.
        subscribe(effect);
        publish(Effect::Details::SettingsRequest(effect));
    }
    // The notification carries a bare pointer, and wrapping it here makes this object its owner. A
    // further reply adds another entry and does not replace the first.
    void notify(const Effect::Details::SettingsNotification& reply) override { records.emplace_back(reply.settings); }
    // The enhancement of the one reply, or null.
    const Enhancement* enhancement() const
    {
        // Null covers three cases: no reply, more than one, or a single record of another type. A
        // test that asserts a non-null result therefore also rules out a duplicate reply.
        return records.size() == 1 ? dynamic_cast<const Enhancement*>(records.front().get()) : nullptr;
    }
    std::vector<std::unique_ptr<Korrin::Proc::Settings>> records;
};

// One row of the truth table. For { true, false, true, false, 1, 2, 0 } contrast gets 1 from the
// enhancement alone, saturation gets 1 + 1 = 2 from the enhancement and its own switch, and white
// balance stays 0.
struct SwitchCase
{
    bool magic, contrast, saturation, whiteBalance;
    int contrastLevel, saturationLevel, whiteBalanceSwitch; // 0: the record's default for the levels
};

// Contrast and saturation each count the enhancement and their own switch; white balance follows its own alone.
const SwitchCase switchCases[] = {
    { false, false, false, false, 0, 0, 0 },
    { false, false, false, true, 0, 0, 1 },
    { false, false, true, false, 0, 1, 0 },
    { false, false, true, true, 0, 1, 1 },
    { false, true, false, false, 1, 0, 0 },
    { false, true, false, true, 1, 0, 1 },
    { false, true, true, false, 1, 1, 0 },
    { false, true, true, true, 1, 1, 1 },
    { true, false, false, false, 1, 1, 0 },
    { true, false, false, true, 1, 1, 1 },
    { true, false, true, false, 1, 2, 0 },
    { true, false, true, true, 1, 2, 1 },
    { true, true, false, false, 2, 1, 0 },
    { true, true, false, true, 2, 1, 1 },
    { true, true, true, false, 2, 2, 0 },
    { true, true, true, true, 2, 2, 1 },
};

// GoogleTest needs a distinct, non-empty name for each case. The row with magic and saturation on
// becomes "MagicSaturation"; the row with nothing on would come out empty and is called "Off".
std::string caseName(const testing::TestParamInfo<SwitchCase>& info)
{
    const SwitchCase& c = info.param;
    std::string name;
    name += c.magic ? "Magic" : "";
    name += c.contrast ? "Contrast" : "";
    name += c.saturation ? "Saturation" : "";
    name += c.whiteBalance ? "WhiteBalance" : "";
    return name.empty() ? "Off" : name;
}

class EnhancementSwitches : public testing::TestWithParam<SwitchCase>
{
protected:
    // A fixture member, so it exists before the test body publishes its request.
    Effect::SettingsFactory factory;
};

TEST_P(EnhancementSwitches, GiveTheirLevels)
{
    const SwitchCase& c = GetParam();
    Effect::AutoEnhance effect;
    effect.magicEnhance = c.magic;
    effect.autoContrast = c.contrast;
    effect.autoSaturation = c.saturation;
    effect.autoWhiteBalance = c.whiteBalance;
    const EffectRequester requester(&effect);
    const Enhancement* record = requester.enhancement();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetClassId(), "effect.magic_enhance");
    // A level of 0 in the table means the record keeps what it was constructed with, so the
    // expected level is read from a fresh record and not repeated here as a number. White balance
    // is compared as it stands, 0 included.
    const Enhancement defaults;
    EXPECT_EQ(record->contrastLevel, c.contrastLevel ? c.contrastLevel : defaults.contrastLevel);
    EXPECT_EQ(record->saturationLevel, c.saturationLevel ? c.saturationLevel : defaults.saturationLevel);
    EXPECT_EQ(record->whiteBalance, c.whiteBalanceSwitch);
}

INSTANTIATE_TEST_SUITE_P(AllSwitches, EnhancementSwitches, testing::ValuesIn(switchCases), caseName);

TEST(EffectSettingsFactory, OnlyAnEnhancementWithItsOwnIdGetsARecord)
{
    Effect::SettingsFactory factory;
    // Declared after the factory and so destroyed before it, which keeps the factory's own
    // creation and destruction messages out of the capture.
    Probe::LogCapture log;

    Effect::AutoEnhance renumbered;
    renumbered.magicEnhance = true;
    renumbered.id = 2;
    // The temporary requester lives until the end of the full expression, long enough for its
    // records to be looked at.
    EXPECT_TRUE(EffectRequester(&renumbered).records.empty());
    Effect::Object other;
    other.id = 0;
    EXPECT_TRUE(EffectRequester(&other).records.empty());
    EXPECT_TRUE(EffectRequester(nullptr).records.empty());
    EXPECT_TRUE(log.texts().empty());

    // An enhancement read back from an archive keeps the id the archive holds.
    Serialize::Cloner cloner;
    renumbered.id = 2;
    const std::unique_ptr<Effect::AutoEnhance> copy(cloner.clone(&renumbered));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->id, 2u);
    EXPECT_TRUE(EffectRequester(copy.get()).records.empty());

    // An effect that claims the enhancement's id without being one: no record, one ERROR.
    Effect::Object impostor;
    impostor.id = Effect::AutoEnhance::ID;
    EXPECT_TRUE(EffectRequester(&impostor).records.empty());
    // Exactly one line since the capture began: the requests refused above, for another id or for
    // no effect at all, stayed silent.
    const std::vector<Probe::LogCapture::Line> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].severity, google::GLOG_ERROR);
    EXPECT_EQ(lines[0].text,
        "Effect::SettingsFactory: the Effect::Object carries the id 1 of AutoEnhance; it gets no settings");
}

TEST(EffectSettingsFactory, RecordsAreNewForEveryRequestAndFreedWhenNobodyTakesThem)
{
    Effect::SettingsFactory factory;
    Effect::AutoEnhance effect;
    std::unique_ptr<Korrin::Proc::Settings> first;
    {
        EffectRequester requester(&effect);
        ASSERT_EQ(requester.records.size(), 1u);
        first = std::move(requester.records.front());
    }
    const EffectRequester second(&effect);
    ASSERT_TRUE(second.enhancement());
    // The first record is still held here, so its memory cannot have been reused; differing
    // addresses prove two separate records.
    EXPECT_NE(second.enhancement(), first.get());

    // It only publishes. Without a subscription of its own it cannot receive the record it asks
    // for.
    struct Stranger : Message::Publisher<Effect::Details::SettingsRequest>
    {
        Stranger()
            : Message::Details::Agent("Stranger")
        { }
    } stranger;
    EXPECT_EQ(stranger.publish(Effect::Details::SettingsRequest(&effect)), 1u); // the leak-checking run sees it freed
}

TEST(EffectSettingsFactory, TheArchiveBuildsAnEnhancementSwitchedOff)
{
    const Serialize::ObjectFactory objects;
    const std::unique_ptr<Serialize::ISerializable> created(objects.CreateObject("AutoEnhance"));
    const auto* enhance = dynamic_cast<const Effect::AutoEnhance*>(created.get());
    ASSERT_TRUE(enhance);
    EXPECT_EQ(enhance->id, 1u);
    EXPECT_EQ(enhance->tag, "effect_auto_enhance");
    EXPECT_FALSE(
        enhance->magicEnhance || enhance->autoContrast || enhance->autoSaturation || enhance->autoWhiteBalance);
}

TEST(EffectSettingsFactory, AnnouncesItselfUnderItsName)
{
    // Declared outside the block so that it still captures when the factory is destroyed at the
    // block's end. The verbosity object is made before the factory and outlives it, so both
    // messages fall under the raised level.
    Probe::LogCapture log;
    {
        const Probe::Verbosity verbose(2);
        Effect::SettingsFactory factory;
        Effect::Registrator::instance().registerEffects(); // registers nothing: no stock effects
    }
    EXPECT_EQ(log.texts(),
        (std::vector<std::string> { "Effect::SettingsFactory: created", "Effect::SettingsFactory: destroyed" }));
}

} // namespace
