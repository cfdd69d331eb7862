// The message log: bands by level, the line form "name: word dump", and the levels of each kind of traffic.
#include "Probe.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <memory>
#include <optional>
#include <string>

namespace {

// Succeeds only when the pattern covers the whole text: anchoredPattern closes it at both ends, so
// a line with anything extra before or after fails. This is how a pattern ending in a bare
// reference proves that no body was dumped.
bool matches(const std::string& text, const std::string& pattern)
{
    const QRegularExpression whole(QRegularExpression::anchoredPattern(QString::fromStdString(pattern)));
    return whole.match(QString::fromStdString(text)).hasMatch();
}

using Probe::LogCapture;
using Probe::Verbosity;
using Lines = std::vector<std::string>;

// Export-state-like progress: INFO traffic, with changes inside one tens band insignificant.
struct Progress : Probe::Value<3>
{
    static bool isSignificantChange(const Progress* old, const Progress* now)
    {
        // Integer division gives the band: 5 and 7 both yield 0, so that change is insignificant,
        // while 5 to 15 yields 0 and 1. What counts is crossing a multiple of ten, not the
        // distance, so 9 to 10 is significant too.
        return old->value / 10 != now->value / 10;
    }
};
// Marker-like: no change is significant.
struct Mark : Probe::Value<4>
{
    static bool isSignificantChange(const Mark*, const Mark*) { return false; }
};

} // namespace

// Stands outside the unnamed namespace because a specialization must be declared in a scope that
// encloses its template, and comes before the tests so that it is known when they first use
// Progress traffic. Level 10 is the lowest that is written at INFO without any verbosity.
template <> struct Message::Types::Details::BaseLevel<Progress>
{
    static constexpr int value = 10;
};

namespace {

struct Speaker : Message::Details::Agent
{
    explicit Speaker(std::string name, bool announce = false)
        : Message::Details::Agent(std::move(name), announce)
    { }
};

struct BandCase
{
    int level;
    int verbosity;
    std::optional<google::LogSeverity> severity; // none: nothing written
};

// Below 10 a line is a warning, from 10 to 19 plain INFO, and from 20 on it needs a verbosity of
// at least level / 10: 29 passes at 2, 30 does not, 35 passes at 3.
TEST(MessageLog, LevelChoosesTheBand)
{
    const BandCase cases[] = {
        { 9, 0, google::GLOG_WARNING },
        { 10, 0, google::GLOG_INFO },
        { 19, 0, google::GLOG_INFO },
        { 20, 1, std::nullopt },
        { 20, 2, google::GLOG_INFO },
        { 29, 2, google::GLOG_INFO },
        { 30, 2, std::nullopt },
        { 35, 3, google::GLOG_INFO },
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " at verbosity " + std::to_string(c.verbosity));
        Verbosity verbosity(c.verbosity);
        // Built anew for each case, so lines of an earlier case cannot be counted in this one.
        LogCapture log;
        Speaker("speaker").log("words", c.level);
        const auto lines = log.lines();
        if (!c.severity) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        // Fatal on purpose: lines[0] below must not be read from an empty vector.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].severity, *c.severity);
        EXPECT_EQ(lines[0].text, "speaker: words");
    }
}

// The inner scopes end each agent before the log is read, so a destroyed line is already in it.
// The muted agent shows that the announce flag governs only the created and destroyed lines, not
// what log() writes.
TEST(MessageLog, AnnouncingAgentsWriteCreatedAndDestroyed)
{
    Verbosity verbosity(2);
    LogCapture log;
    {
        Speaker quiet("quiet", false);
    }
    {
        Speaker named("named", true);
        named.log("traffic", 25);
    }
    {
        Speaker("muted", false).log("traffic", 25);
    }
    EXPECT_EQ(log.texts(), (Lines { "named: created", "named: traffic", "named: destroyed", "muted: traffic" }));
}

// Agents of one name share its text: each keeps the name it was given, however the text it came from ends, and whoever
// else bears it or a name like it.
TEST(MessageLog, EachAgentKeepsTheNameItWasGiven)
{
    Verbosity verbosity(2);
    LogCapture log;
    std::optional<Speaker> engine;
    std::optional<Speaker> copied;
    {
        std::string built = "Timeline::Controller";
        auto controller = std::make_unique<Speaker>(built);
        built += "::Engine";
        engine.emplace(built);
        // Overwrites the string the engine's name was given from; a name that merely pointed into
        // it would now read as a run of x.
        built.assign(1000, 'x');
        // Takes the name from the controller while it still lives; the reset that follows shows
        // that the copy does not depend on the giver.
        copied.emplace(controller->agentName());
        controller.reset();
    }
    const Speaker unnamed("");
    const Speaker shorter("Timeline");
    engine->log("one", 25);
    copied->log("two", 25);
    unnamed.log("three", 25);
    shorter.log("four", 25);
    EXPECT_EQ(log.texts(),
        (Lines { "Timeline::Controller::Engine: one", "Timeline::Controller: two", ": three", "Timeline: four" }));
}

template <class T> class Keeper : public Message::View<T>
{
public:
    // Agent is a virtual base, so the most derived class has to construct it here. Passing false
    // keeps created and destroyed lines out of the tests that compare every captured line.
    explicit Keeper(std::string name)
        : Message::Details::Agent(std::move(name), false)
    { }
};

class LogSender : public Message::Publisher<Probe::Ping>
{
public:
    LogSender()
        : Message::Details::Agent("sender", false)
    { }
};

// Each dump is the engine's: a body opens with " { <", a reference is " #" and four letters.
TEST(MessageLog, ViewTrafficLinesCarryTheWordAndTheDumps)
{
    Verbosity verbosity(2);
    LogCapture log;
    Keeper<Probe::Record> owner("owner");
    Keeper<Probe::Record> watcher("watcher");
    watcher.observeAllNewObjects(true);
    owner.ownAllNewObjects(true);
    auto* r = new Probe::Record(5);
    watcher.doAdd(r, false);
    {
        // The scope matters: the edit is made through chain, and the request goes out when chain
        // ends, which is why its dump already shows 9.
        auto chain = watcher.change(r);
        chain.value->value = 9;
    }
    watcher.doRemove(r);
    // Removing leaves the record to the test, and it must live until here because the remove and
    // removed lines still dump its content.
    delete r;

    // Object ids and reference letters differ between runs, so they are matched by form only. The
    // change line alone has a reference before the body: first the object meant, then the new
    // content.
    const std::string body5 = R"( \{ <Probe::Value oid=\d+> value: 5 /<Probe::Value> \} #[A-P]{4})";
    const std::string body9 = R"( \{ <Probe::Value oid=\d+> value: 9 /<Probe::Value> \} #[A-P]{4})";
    const std::vector<std::string> patterns = {
        "watcher: add" + body5,
        "owner: added" + body5,
        "watcher: change #[A-P]{4}" + body9,
        "owner: changed" + body9,
        "watcher: remove" + body9,
        "owner: removed" + body9,
    };
    const Lines lines = log.texts();
    ASSERT_EQ(lines.size(), patterns.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(matches(lines[i], patterns[i])) << lines[i] << "\n  !~ " << patterns[i];
}

TEST(MessageLog, CustomMessagesAreWrittenAsMessageWithAShortDump)
{
    Verbosity verbosity(2);
    LogCapture log;
    LogSender sender;
    Probe::Record r(4);
    Probe::Ping ping;
    ping.object = &r;
    sender.publish(ping);
    // The same message again on purpose: the record's body was dumped by the first line, so this
    // one carries just the reference.
    sender.publish(ping);
    ping.object = nullptr;
    sender.publish(ping);

    const Lines lines = log.texts();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(matches(lines[0], R"(sender: message \{ <Probe::Value oid=\d+> .* #[A-P]{4})")) << lines[0];
    EXPECT_TRUE(matches(lines[1], "sender: message #[A-P]{4}")) << lines[1];
    EXPECT_EQ(lines[2], "sender: message #NULL");
}

// Which lines of a type's add and changes appear at a verbosity, and at which severity.
struct LevelCase
{
    const char* name;
    int verbosity;
    int from;
    int to;
    Lines expected; // "<severity letter> <word>"
};

// Runs one add and one change from c.from to c.to on an owner and reduces each line to its
// severity letter and word. The new content travels in a second object, so the change can be
// judged against the old one.
template <class T> Lines trafficAt(const LevelCase& c)
{
    Verbosity verbosity(c.verbosity);
    LogCapture log;
    Keeper<T> owner("owner");
    T object;
    object.value = c.from;
    owner.doAdd(&object, true);
    T value;
    value.value = c.to;
    owner.doChange(&object, &value);
    Lines seen;
    for (const auto& line : log.lines()) {
        // 7 is the length of "owner: ", so the agent's name above and this number must change
        // together. In "owner: added { ..." the next space is at 12, which leaves the five letters
        // of "added".
        const std::string word = line.text.substr(7, line.text.find(' ', 7) - 7);
        seen.push_back(std::string(line.severity == google::GLOG_INFO ? "I " : "W ") + word);
    }
    return seen;
}

TEST(MessageLog, TrafficLevelsFollowTheTypeAndTheSignificanceOfTheChange)
{
    const LevelCase progress[] = {
        { "significant change at INFO", 0, 5, 15, { "I added", "I changed" } },
        { "insignificant change needs verbosity 2", 0, 5, 7, { "I added" } },
        { "insignificant change at verbosity 2", 2, 5, 7, { "I added", "I changed" } },
    };
    for (const LevelCase& c : progress) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trafficAt<Progress>(c), c.expected);
    }
    const LevelCase marks[] = {
        { "nothing by default", 0, 1, 2, {} },
        { "add at 25, change at 35", 2, 1, 2, { "I added" } },
        { "changes at verbosity 3", 3, 1, 2, { "I added", "I changed" } },
    };
    for (const LevelCase& c : marks) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trafficAt<Mark>(c), c.expected);
    }
    const LevelCase plain[] = {
        { "ordinary traffic needs verbosity 2", 1, 1, 2, {} },
        { "every change is significant", 2, 1, 1, { "I added", "I changed" } },
    };
    for (const LevelCase& c : plain) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trafficAt<Probe::Record>(c), c.expected);
    }
}

TEST(MessageLog, ChangeRequestIsJudgedAgainstTheCurrentContent)
{
    // Verbosity 1 lets INFO through but not the levels from 20 on, so an insignificant change
    // leaves no line at all.
    Verbosity verbosity(1);
    LogCapture log;
    Keeper<Progress> owner("owner");
    Keeper<Progress> watcher("watcher");
    Progress object;
    object.value = 5;
    owner.doAdd(&object, true);
    watcher.observe(&object);
    {
        auto chain = watcher.change(&object);
        chain.value->value = 8; // same band: request and notification are both below INFO
    }
    {
        auto chain = watcher.change(&object);
        // The object holds 8 by now, so 8 / 10 = 0 against 12 / 10 = 1 crosses a band, and both
        // the request and the notification are written.
        chain.value->value = 12;
    }
    Lines words;
    for (const std::string& line : log.texts())
        words.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)));
    EXPECT_EQ(words, (Lines { "owner: added", "watcher: change", "owner: changed" }));
}

} // namespace
