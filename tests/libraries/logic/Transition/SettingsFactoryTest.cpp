// The transition settings factory: the record of each kind with the kind's values, and the transitions that get no
// reply.
#include "Probe.h"
#include "RegisteredKinds.h"
#include "SettingsRequester.h"

#include "logic/Transition/Kinds.h"
#include "logic/Transition/SettingsFactory.h"

#include "Korrin/Proc/SettingsEffectTransitions.h"
#include "Korrin/Proc/SettingsTransitions.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace Proc = Korrin::Proc;
using TransitionTest::SettingsRequester;

// The values a record holds, in the order its setters take them, as text; enumerations as their numbers.
template <class... Values> std::string values(const Values&... v)
{
    // Each value is written with a space after it, and the last space is removed at the end. The
    // unary plus promotes character types and unscoped enumerations, so they print as numbers: 5
    // and 0.25 give "5 0.25".
    std::ostringstream text;
    ((text << +v << ' '), ...);
    // With no values the text is empty, and pop_back on an empty string is undefined, hence the
    // check.
    std::string result = text.str();
    if (!result.empty())
        result.pop_back();
    return result;
}

// Casts to a reference, so a record of another class throws std::bad_cast and fails the test
// instead of giving a null to follow. The result refers to the caller's record and is valid only
// as long as that is.
template <class Record> const Record& as(const Proc::Settings& settings)
{
    return dynamic_cast<const Record&>(settings);
}

// One kind with sample values, and what its settings record must then contain. Both steps are
// stored as functions, so each test builds an object of its own.
struct FactoryCase
{
    const char* name;
    // Returns a new object that the caller must take ownership of.
    std::function<Transition::Object*()> make; // the kind with its values
    const char* classId;
    // Casts the record to the class expected for the kind and returns its values as text, to be
    // compared with the expected text.
    std::function<std::string(const Proc::Settings&)> read;
    const char* expected;
};

// Builds the function that makes an object of one kind. Since the setter has the type
// std::function<void(Kind&)>, the rows can pass short lambdas with an auto parameter.
template <class Kind> std::function<Transition::Object*()> kind(std::function<void(Kind&)> set = {})
{
    // The setter is captured by value, because the returned function is stored in the table and
    // outlives this call.
    return [set] {
        auto* transition = new Kind;
        // Kinds without parameters pass no setter, and calling an empty std::function would throw.
        if (set)
            set(*transition);
        return transition;
    };
}

// The reader for kinds without values. It casts nothing, so for those rows the class id alone
// identifies the record.
std::string nothing(const Proc::Settings&)
{
    return "";
}

// The rows follow the type id order that the check against the registry expects. Where a kind has
// several values they mostly differ from each other, so two exchanged ones change the text.
const FactoryCase factoryCases[] = {
    { "FadeInFadeOut", kind<Transition::FadeInFadeOut>(), "transition.fade_in_fade_out", nothing, "" },
    { "Crossfade", kind<Transition::Crossfade>(), "transition.crossfade", nothing, "" },
    { "KenBurns", kind<Transition::KenBurns>([](auto& k) { k.direction = 7, k.fade = -5, k.zoom = 50; }),
        "transition.ken_burns",
        [](auto& s) {
            auto& r = as<Proc::SettingsTransitionKenBurns>(s);
            // The fade is signed in the kind but unsigned in the record: -5 comes back as
            // 4294967296 - 5 = 4294967291.
            return values(r.GetDirection(), r.GetFade(), r.GetZoom());
        },
        "7 4294967291 50" },
    { "Blur", kind<Transition::Blur>([](auto& k) { k.blurType = 2; }), "transition.blur",
        [](auto& s) { return values(as<Proc::SettingsTransitionBlur>(s).blurType); }, "2" },
    { "OrigamiPleats", kind<Transition::OrigamiPleats>([](auto& k) { k.direction = 3, k.num = 6; }),
        "transition.origami_pleats",
        [](auto& s) {
            auto& r = as<Proc::SettingsTransitionOrigamiPleats>(s);
            return values(r.GetDir(), r.GetNum());
        },
        "3 6" },
    { "OrigamiValley", kind<Transition::OrigamiValley>(), "transition.origami_valley", nothing, "" },
    { "OrigamiFlips", kind<Transition::OrigamiFlips>([](auto& k) { k.num = 3, k.direction = -9; }),
        "transition.origami_flips",
        [](auto& s) { return values(as<Proc::SettingsTransitionOrigamiFlips>(s).GetNum()); }, "3" },
    { "Smear", kind<Transition::Smear>([](auto& k) { k.direction = 6; }), "transition.smear",
        [](auto& s) { return values(as<Proc::SettingsTransitionSmear>(s).GetDirection()); }, "6" },
    { "BarnDoor", kind<Transition::BarnDoor>([](auto& k) { k.direction = 3; }), "transition.barn_door",
        [](auto& s) { return values(as<Proc::SettingsEffectBarnDoor>(s).direction); }, "3" },
    { "Circle", kind<Transition::Circle>([](auto& k) { k.direction = 1; }), "transition.circle",
        [](auto& s) { return values(as<Proc::SettingsEffectCircle>(s).direction); }, "1" },
    { "SlidingDoor", kind<Transition::SlidingDoor>([](auto& k) { k.direction = 1; }), "transition.sliding_door",
        [](auto& s) { return values(as<Proc::SettingsEffectSlidingDoor>(s).direction); }, "1" },
    { "Slide", kind<Transition::Slide>([](auto& k) { k.direction = 7; }), "transition.slide",
        [](auto& s) { return values(as<Proc::SettingsEffectSlide>(s).direction); }, "7" },
    { "Radial", kind<Transition::Radial>([](auto& k) { k.direction = 1; }), "transition.radial",
        [](auto& s) { return values(as<Proc::SettingsEffectRadial>(s).direction); }, "1" },
    { "DirectCrossFade", kind<Transition::DirectCrossFade>([](auto& k) { k.direction = 5, k.smoothPart = 0.25; }),
        "transition.direct_cross_fade",
        [](auto& s) {
            auto& r = as<Proc::SettingsEffectDirectCrossFade>(s);
            // 0.25 is exact in binary and prints without rounding.
            return values(r.direction, r.GetSmoothPart());
        },
        "5 0.25" },
    { "Wipe", kind<Transition::Wipe>([](auto& k) { k.direction = 8, k.smoothWidth = -12; }), "transition.wipe",
        [](auto& s) {
            auto& r = as<Proc::SettingsEffectWipe>(s);
            // The width is signed in the record as well, so -12 stays -12.
            return values(r.direction, r.GetSmoothWidth());
        },
        "8 -12" },
    { "Matrix", kind<Transition::Matrix>([](auto& k) { k.blockCount = 19, k.smoothness = 3; }), "transition.matrix",
        [](auto& s) {
            auto& r = as<Proc::SettingsEffectMatrix>(s);
            return values(r.GetBlockCount(), r.GetSmoothness());
        },
        "19 3" },
    { "Ripple", kind<Transition::Ripple>([](auto& k) {
         k.ampMode = 48, k.amplitude = 32, k.period = 64, k.waveCount = 3, k.center = -2, k.mode = 1;
     }),
        "transition.ripple",
        [](auto& s) {
            auto& r = as<Proc::SettingsEffectRipple>(s);
            // The order here is not that of the kind's fields: the amplitude 32 comes before the
            // ampMode 48. The center is read through the point that the record holds.
            return values(r.GetAmplitude(), r.GetAmpMode(), r.GetPeriod(), r.GetWaveCount(), r.GetPoint().GetCenter(),
                r.GetMode());
        },
        "32 48 64 3 -2 1" },
    { "Snake", kind<Transition::Snake>([](auto& k) { k.thickness = 1, k.smoothness = 2; }), "transition.snake",
        [](auto& s) {
            auto& r = as<Proc::SettingsEffectSnake>(s);
            return values(r.GetThickness(), r.GetSmoothness());
        },
        "1 2" },
    { "Zoom", kind<Transition::Zoom>([](auto& k) { k.mode = 2; }), "transition.zoom",
        [](auto& s) { return values(as<Proc::SettingsTransitionZoom>(s).GetType()); }, "2" },
    { "Scale", kind<Transition::Scale>([](auto& k) { k.mode = 1; }), "transition.scale",
        [](auto& s) { return values(as<Proc::SettingsTransitionScale>(s).GetType()); }, "1" },
    { "Blinds", kind<Transition::Blinds>([](auto& k) { k.mode = 5; }), "transition.blinds",
        [](auto& s) { return values(as<Proc::SettingsTransitionBlinds>(s).GetType()); }, "5" },
    { "Push", kind<Transition::Push>([](auto& k) { k.mode = 3; }), "transition.push",
        [](auto& s) { return values(as<Proc::SettingsTransitionPush>(s).GetDir()); }, "3" },
    { "Lens", kind<Transition::Lens>([](auto& k) { k.mode = 2; }), "transition.lens",
        [](auto& s) { return values(as<Proc::SettingsTransitionLens>(s).GetType()); }, "2" },
    { "Spiral", kind<Transition::Spiral>([](auto& k) { k.mode = 1; }), "transition.spiral",
        [](auto& s) { return values(as<Proc::SettingsTransitionSpiral>(s).GetType()); }, "1" },
    { "Disintegrate", kind<Transition::Disintegrate>([](auto& k) { k.size = 4; }), "transition.disintegrate",
        [](auto& s) { return values(as<Proc::SettingsTransitionDisintegrate>(s).GetNum()); }, "4" },
    { "Shatter", kind<Transition::Shatter>([](auto& k) { k.size = 8, k.dir = 1; }), "transition.shatter",
        [](auto& s) {
            auto& r = as<Proc::SettingsTransitionShatter>(s);
            return values(r.GetNum(), r.GetDir());
        },
        "8 1" },
    { "RippleSmooth", kind<Transition::RippleSmooth>([](auto& k) { k.freq = 30, k.ampl = -60; }),
        "transition.ripple_smooth",
        [](auto& s) {
            auto& r = as<Proc::SettingsTransitionRippleSmooth>(s);
            // Both values stay signed, so -60 is expected unchanged.
            return values(r.GetFreq(), r.GetAmpl());
        },
        "30 -60" },
    { "Pinwheel", kind<Transition::Pinwheel>([](auto& k) { k.num = 13, k.freq = 50, k.ampl = 40, k.smooth = 100; }),
        "transition.pinwheel",
        [](auto& s) {
            auto& r = as<Proc::SettingsTransitionPinwheel>(s);
            // The ampl 40 is read before the freq 50, the reverse of the order in the kind, so a
            // factory that exchanged them would give "13 50 40 100".
            return values(r.GetNum(), r.GetAmpl(), r.GetFreq(), r.GetSmoothness());
        },
        "13 40 50 100" },
    { "Waterbrush", kind<Transition::Waterbrush>([](auto& k) { k.angle = -100, k.size = -45, k.rough = 30; }),
        "transition.waterbrush",
        [](auto& s) {
            auto& r = as<Proc::SettingsTransitionWaterbrush>(s);
            // Only the size turns unsigned: -45 becomes 4294967296 - 45 = 4294967251, while the
            // angle stays -100.
            return values(r.GetAngle(), r.GetSize(), r.GetRough());
        },
        "-100 4294967251 30" },
    { "Roll", kind<Transition::Roll>([](auto& k) { k.size = 18, k.dir = 3, k.type = 1; }), "transition.roll",
        [](auto& s) {
            auto& r = as<Proc::SettingsTransitionRoll>(s);
            return values(r.GetSize(), r.GetDir(), r.GetType());
        },
        "18 3 1" },
    { "Twist", kind<Transition::Twist>([](auto& k) { k.type = 7; }), "transition.twist",
        [](auto& s) { return values(as<Proc::SettingsTransitionTwist>(s).GetType()); }, "7" },
    { "Pageturn", kind<Transition::Pageturn>([](auto& k) { k.dir = 1, k.type = -1; }), "transition.pageturn",
        [](auto& s) {
            auto& r = as<Proc::SettingsTransitionPageturn>(s);
            // The type keeps its sign, unlike the fade of KenBurns.
            return values(r.GetDir(), r.GetType());
        },
        "1 -1" },
};

std::string factoryCaseName(const testing::TestParamInfo<FactoryCase>& info)
{
    return info.param.name;
}

// Keeps one factory alive for the length of each test. The test body never calls it, since it
// answers the request messages by itself.
class TransitionSettingsFactory : public testing::TestWithParam<FactoryCase>
{
protected:
    Transition::SettingsFactory factory;
};

// Data runs from the row's object through a request message to the factory and back as a record,
// which the row's reader turns into text.
TEST_P(TransitionSettingsFactory, AnswersWithTheRecordOfTheKindHoldingItsValues)
{
    const FactoryCase& row = GetParam();
    // Declared before the requester, so the transition outlives the object that asked about it.
    const std::unique_ptr<Transition::Object> transition(row.make());
    const SettingsRequester requester(transition.get());
    // Stops the test here unless there is exactly one reply, because the next line dereferences
    // the record.
    ASSERT_EQ(requester.records.size(), 1u);
    const Proc::Settings& record = *requester.record();
    EXPECT_EQ(record.GetClassId(), row.classId);
    // The reader returns a std::string, so the contents are compared and not the addresses.
    EXPECT_EQ(row.read(record), row.expected);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, TransitionSettingsFactory, testing::ValuesIn(factoryCases), factoryCaseName);

// The table holds every kind the archive registers, in type id order: a new kind fails here until it has its row.
TEST(TransitionSettingsFactoryOf, EveryRegisteredKindHasARow)
{
    std::vector<std::string> rows;
    for (const FactoryCase& row : factoryCases)
        rows.push_back(row.name);
    // Both the names and their order must agree, so a new row goes to the place its type id gives
    // it.
    EXPECT_EQ(rows, TransitionTest::registeredKindNames());
}

TEST(TransitionSettingsFactoryOf, KindsAndIdsThatDoNotMatchGetNoReply)
{
    Transition::SettingsFactory factory;
    // Starts after the factory is created, so a creation message cannot disturb the check for an
    // empty log.
    Probe::LogCapture log;
    // These ids belong to no row: 0 lies before the first, 26 to 31 fall in the gap, 39 follows
    // the last, and 4000000000 is beyond the signed 32-bit range.
    for (unsigned int id : { 0u, 26u, 27u, 28u, 29u, 30u, 31u, 39u, 4000000000u }) {
        // Each id is tried on the plain base class and on a real kind, so neither a valid class
        // nor its absence changes the outcome.
        Transition::Object bare;
        bare.id = id;
        Transition::Crossfade crossfade;
        crossfade.id = id;
        EXPECT_TRUE(SettingsRequester(&bare).records.empty()) << id;
        EXPECT_TRUE(SettingsRequester(&crossfade).records.empty()) << id;
    }
    EXPECT_TRUE(log.texts().empty()); // an id without a kind is no fault

    // An id that names another kind than the object's own: no reply, one ERROR each.
    Transition::Crossfade crossfade;
    // The type id now says 3 while the object is still a Crossfade, whose own id is 2.
    crossfade.id = Transition::KenBurns::TYPE_ID;
    Transition::Object bare;
    // The reverse case: the id 2 is valid, but the object is the plain base class and not a
    // Crossfade.
    bare.id = Transition::Crossfade::TYPE_ID;
    EXPECT_TRUE(SettingsRequester(&crossfade).records.empty());
    EXPECT_TRUE(SettingsRequester(&bare).records.empty());
    const std::vector<Probe::LogCapture::Line> lines = log.lines();
    // The log was empty up to the two requests above, so these lines are theirs, in the order in
    // which they were made.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].severity, google::GLOG_ERROR);
    EXPECT_EQ(lines[0].text,
        "Transition::SettingsFactory: the Crossfade carries the type id 3 of KenBurns; it gets no settings");
    EXPECT_EQ(lines[1].severity, google::GLOG_ERROR);
    EXPECT_EQ(lines[1].text,
        "Transition::SettingsFactory: the Transition::Object carries the type id 2 of Crossfade; it gets no settings");
}

TEST(TransitionSettingsFactoryOf, FlipsIgnoreTheirDirectionAndRippleTakesItsCentre)
{
    Transition::SettingsFactory factory;
    Transition::OrigamiFlips left, right;
    left.num = right.num = 5;
    // The two objects differ in nothing but the direction, yet both must give a record with the
    // num 5.
    left.direction = 1;
    right.direction = -1;
    const SettingsRequester leftRequest(&left), rightRequest(&right);
    // Both records are checked before they are dereferenced below.
    ASSERT_TRUE(leftRequest.record() && rightRequest.record());
    EXPECT_EQ(as<Proc::SettingsTransitionOrigamiFlips>(*leftRequest.record()).GetNum(), 5u);
    EXPECT_EQ(as<Proc::SettingsTransitionOrigamiFlips>(*rightRequest.record()).GetNum(), 5u);

    Transition::Ripple ripple;
    // The record does not keep the center as a bare number but as a point, which gives back the 4
    // and also the position 0.5, 0.5. As 0.5 is exact in binary, plain equality is enough.
    ripple.center = Proc::RelativePoint::CENTER_CENTER;
    const SettingsRequester rippleRequest(&ripple);
    ASSERT_TRUE(rippleRequest.record());
    const Proc::RelativePoint& point = as<Proc::SettingsEffectRipple>(*rippleRequest.record()).GetPoint();
    EXPECT_EQ(point.GetCenter(), 4);
    EXPECT_EQ(point.GetX(), 0.5);
    EXPECT_EQ(point.GetY(), 0.5);
}

TEST(TransitionSettingsFactoryOf, EveryRequestGetsARecordOfItsOwn)
{
    Transition::SettingsFactory factory;
    Transition::Wipe wipe;
    // Declared outside the block, so the first record outlives its requester. Were it freed, the
    // second could be allocated at the same address, and comparing the pointers would say nothing.
    std::unique_ptr<Proc::Settings> firstRecord;
    {
        SettingsRequester first(&wipe);
        ASSERT_EQ(first.records.size(), 1u);
        // Moves the ownership out of the requester, which then leaves an empty pointer behind to
        // destroy.
        firstRecord = std::move(first.records.front());
    }
    const SettingsRequester second(&wipe);
    ASSERT_TRUE(second.record());
    EXPECT_NE(second.record(), firstRecord.get());
}

// Notes each reply about its transition (null: about any transition); one watcher takes the record.
class ReplyWatcher : public Message::Subscriber<Transition::Details::SettingsNotification>
{
public:
    // A null transition subscribes to the replies about any transition. In the initializers the
    // bare names mean the parameters, so the name is moved from the argument into the member.
    ReplyWatcher(const Transition::Object* about, std::string name, Probe::Journal& journal, bool takesRecord)
        : Message::Details::Agent("ReplyWatcher")
        , name(std::move(name))
        , journal(journal)
        , takesRecord(takesRecord)
    {
        subscribe(about);
    }
    void notify(const Transition::Details::SettingsNotification& reply) override
    {
        // The name is noted before the record is handled, so the journal shows the order in which
        // the replies are delivered.
        journal(name);
        // At most one watcher of a reply may take the record: a second would also own it, and it
        // would be deleted twice.
        if (takesRecord)
            kept.reset(reply.settings);
    }

private:
    const std::string name;
    // Held by reference, so the journal must outlive the watcher.
    Probe::Journal& journal;
    const bool takesRecord;
    std::unique_ptr<Korrin::Proc::Settings> kept;
};

// Sends requests without subscribing to the replies, so a test can decide who listens, or that
// nobody does.
struct Stranger : Message::Publisher<Transition::Details::SettingsRequest>
{
    Stranger()
        : Message::Details::Agent("Stranger")
    { }
};

TEST(TransitionSettingsFactoryOf, ReplyGoesToTheTransitionsSubscribersFirst)
{
    Transition::SettingsFactory factory;
    Probe::Journal journal;
    Transition::Slide slide;
    // The general watcher subscribes first, so the expected order of own before any cannot come
    // from the order of subscription.
    const ReplyWatcher any(nullptr, "any", journal, false);
    // Takes the record although it is called first; the other watcher only writes its name and
    // never touches the pointer.
    const ReplyWatcher own(&slide, "own", journal, true);
    Stranger().publish(Transition::Details::SettingsRequest(&slide));
    // The journal is complete as soon as publish returns, since the request and its replies are
    // delivered within that call.
    EXPECT_EQ(journal.take(), (std::vector<std::string> { "own", "any" }));
}

// The request about the matrix reaches one subscriber, the factory, hence the expected count of 1.
TEST(TransitionSettingsFactoryOf, ARequestNobodyAnswersForAndANullTransitionCostNothing)
{
    Transition::SettingsFactory factory;
    Stranger stranger;
    Transition::Matrix matrix;
    // Nobody listens to the reply: the record is freed, which the leak-checking run of this program verifies.
    EXPECT_EQ(stranger.publish(Transition::Details::SettingsRequest(&matrix)), 1u);
    // With a null transition there is no kind to make a record of, and the requester ends up with
    // none.
    EXPECT_TRUE(SettingsRequester(nullptr).records.empty());
}

TEST(TransitionSettingsFactoryOf, AnnouncesItselfUnderItsName)
{
    // Declared outside the block, so it is still capturing when the factory is destroyed at the
    // end of the block.
    Probe::LogCapture log;
    {
        // Comes before the factory and is therefore destroyed after it, so the raised verbosity
        // covers both messages.
        const Probe::Verbosity verbose(2);
        Transition::SettingsFactory factory;
    }
    // Only the lines with this prefix are compared, and they must be exactly these two in this
    // order.
    EXPECT_EQ(log.texts("Transition::SettingsFactory: "),
        (std::vector<std::string> {
            "Transition::SettingsFactory: created", "Transition::SettingsFactory: destroyed" }));
}

} // namespace
