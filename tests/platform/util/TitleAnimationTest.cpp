// The title animation utilities: time mediation, visibility switching, time-driven animations and typing.
#include "Korrin/Util/EditAll.h"
#include "Korrin/Util/PropertyAnimationControlled.h"
#include "Korrin/Util/PropertyTimeSwitcher.h"
#include "Korrin/Util/RelativeTimeMediator.h"
#include "Korrin/Util/SequentialAnimationControlled.h"
#include "Korrin/Util/TimelineAnimationWrapper.h"
#include "Korrin/Util/VisibleCharUpdater.h"

#include <gtest/gtest.h>

#include <QGraphicsTextItem>
#include <QPauseAnimation>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeLine>

#include <memory>

using namespace Korrin::Util;

namespace {

// A title time line as the overlay makes it: linear, its frames counting milliseconds.
std::unique_ptr<QTimeLine> makeTimeLine(int duration)
{
    auto line = std::make_unique<QTimeLine>(duration);
    // A new QTimeLine eases in and out. With the linear curve and frames from 0 to the duration,
    // frame 700 comes at 700 ms.
    line->setEasingCurve(QEasingCurve::Linear);
    line->setFrameRange(0, duration);
    return line;
}

// The line is never started: setCurrentTime() moves it by hand, so the test needs no event loop
// and each report has arrived when the call returns.
TEST(RelativeTimeMediator, ReportsEveryMillisecondRelativeToStartClampedToTheRange)
{
    auto line = makeTimeLine(3000);
    QObject owner;
    RelativeTimeMediator mediator(line.get(), &owner);
    int seen = -1;
    QObject::connect(&mediator, &RelativeTimeMediator::timeChanged, [&](int t) { seen = t; });
    mediator.setRelativeRange(1000, 2500);
    EXPECT_EQ(seen, 0) << "setting the range reports the line's current position";

    int wrong = 0;
    for (int m = 0; m <= 3000; ++m) {
        line->setCurrentTime(m);
        // With the range 1000 to 2500, 400 ms gives 0, 1700 ms gives 700 and 2900 ms gives 1500,
        // the length of the range.
        const int expected = std::min(std::max(m - 1000, 0), 1500);
        // Only the first four mismatches print a message of their own, so a broken mediator
        // doesn't flood the log with 3001 of them; the count below still fails the test.
        if (seen != expected && ++wrong < 5)
            ADD_FAILURE() << "at " << m << " ms the mediator said " << seen << ", expected " << expected;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(RelativeTimeMediator, RangeEndingBeforeItStartsStaysAtZero)
{
    auto line = makeTimeLine(3000);
    RelativeTimeMediator mediator(line.get(), nullptr);
    int seen = -1;
    QObject::connect(&mediator, &RelativeTimeMediator::timeChanged, [&](int t) { seen = t; });
    // Taken literally this range is -1000 ms long. The times tried lie before, between and after
    // its two ends, and none may give a negative or a positive report.
    mediator.setRelativeRange(2000, 1000);
    for (int m : { 0, 1500, 2500, 3000 }) {
        line->setCurrentTime(m);
        EXPECT_EQ(seen, 0) << m;
    }
}

// One row of the table: the range, the time to set and the value the property must then have. The
// name ends up in the test's name, where only letters, digits and underscores may stand.
struct SwitchCase
{
    const char* name;
    int start;
    int end;
    int time;
    bool visible;
};

class PropertyTimeSwitcherTable : public testing::TestWithParam<SwitchCase>
{
};

TEST_P(PropertyTimeSwitcherTable, HoldsTheValueOverAHalfOpenRange)
{
    const SwitchCase& c = GetParam();
    QObject target;
    // Starting from the opposite of the expected value forces the switcher to write the property;
    // one that did nothing would fail every row.
    target.setProperty("visible", QVariant(!c.visible));
    // The false given here is the value outside the range, the true given to setRange() the one
    // inside. The target is the parent and deletes the switcher.
    auto* switcher = new PropertyTimeSwitcher("visible", false, &target);
    EXPECT_EQ(switcher->parent(), &target);
    switcher->setRange(c.start, c.end, true);
    switcher->setCurrentTime(c.time);
    EXPECT_EQ(target.property("visible").toBool(), c.visible);
}

// The start belongs to the range and the end does not: of 5000 to 9000, 8999 is the last visible
// time. A range that is empty or runs backwards therefore holds no time at all.
INSTANTIATE_TEST_SUITE_P(Ends, PropertyTimeSwitcherTable,
    testing::Values(SwitchCase { "BeforeStart", 5000, 9000, 4999, false },
        SwitchCase { "AtStart", 5000, 9000, 5000, true }, SwitchCase { "LastInside", 5000, 9000, 8999, true },
        SwitchCase { "AtEnd", 5000, 9000, 9000, false }, SwitchCase { "EmptyRange", 5000, 5000, 5000, false },
        SwitchCase { "EndBeforeStart", 9000, 5000, 7000, false }),
    [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// QPauseAnimation by itself refuses a negative duration and keeps its default of 250 ms, which
// would make this group 550 ms long. The group has to turn -50 into 0 before that.
TEST(SequentialAnimationControlled, NegativePausesCountAsNothing)
{
    SequentialAnimationControlled group(nullptr);
    QPauseAnimation* negative = group.addPause(-50);
    QPauseAnimation* positive = group.addPause(300);
    EXPECT_EQ(negative->duration(), 0);
    EXPECT_EQ(positive->duration(), 300);
    EXPECT_EQ(group.duration(), 300);
}

TEST(TimelineAnimationWrapper, SetsTimesWithoutRunningAndKeepsTheEndValuesPastTheEnd)
{
    QObject target;
    target.setProperty("level", 0.0);
    QObject owner;
    auto* group = new SequentialAnimationControlled(&owner);
    auto* rise = new PropertyAnimationControlled(&target, "level", nullptr);
    rise->setStartValue(0.0);
    rise->setEndValue(100.0);
    rise->setDuration(1000);
    group->addAnimation(rise);
    group->addPause(500);
    // A QPointer turns null when its object is deleted, so the last check can see the group's end
    // without touching freed memory.
    QPointer<QAbstractAnimation> watched(group);
    // The group was created as a child of owner; wrapping it moves it to the wrapper, which from
    // then on decides how long it lives.
    auto* wrapper = new TimelineAnimationWrapper(group, &owner);
    EXPECT_EQ(group->parent(), wrapper) << "the wrapper owns the animation";

    // The order of the steps matters. After 99999 the time goes back to 500 and then below zero,
    // so the level has to be worked out again on the way back, even after the group has reached
    // its end.
    const struct
    {
        int time;
        double level;
    } steps[] = { { 0, 0.0 }, { 250, 25.0 }, { 1000, 100.0 }, { 1400, 100.0 }, { 99999, 100.0 }, { 500, 50.0 },
        { -20, 0.0 }, { 5000, 100.0 } };
    for (const auto& step : steps) {
        wrapper->setCurrentTime(step.time);
        EXPECT_DOUBLE_EQ(target.property("level").toDouble(), step.level) << "at " << step.time;
        EXPECT_EQ(group->state(), QAbstractAnimation::Stopped) << "at " << step.time;
    }
    // The last step asked for 5000, but the time stops at the group's full length, 1000 for the
    // rise and 500 for the pause.
    EXPECT_EQ(group->currentTime(), 1500);
    delete wrapper;
    EXPECT_TRUE(watched.isNull()) << "the animation dies with its wrapper";
}

TEST(PropertyAnimationControlled, FollowsItsEasingCurveAndSkipsADeletedTarget)
{
    auto* target = new QObject;
    target->setProperty("x", 0.0);
    PropertyAnimationControlled animation(target, "x", nullptr);
    animation.setStartValue(0.0);
    animation.setEndValue(100.0);
    animation.setDuration(1000);
    animation.setEasingCurve(QEasingCurve::InQuad);
    animation.setCurrentTime(500);
    // InQuad squares the progress: 500 of 1000 ms is 0.5, squared 0.25, which is 25 on the way
    // from 0 to 100.
    EXPECT_DOUBLE_EQ(target->property("x").toDouble(), 25.0);
    delete target;
    animation.setCurrentTime(800); // must not touch the deleted target
    EXPECT_EQ(animation.target(), nullptr);
}

// The alpha of the foreground of every character of a document, as text positions.
std::vector<int> foregroundAlphas(QTextDocument* document)
{
    std::vector<int> alphas;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            for (int i = 0; i < it.fragment().length(); ++i) {
                const QTextCharFormat format = it.fragment().charFormat();
                // Text without a foreground brush of its own is drawn in the default colour and
                // counts as opaque.
                alphas.push_back(
                    format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color().alpha() : 255);
            }
    return alphas;
}

TEST(VisibleCharUpdater, HidesTheTailAndKeepsTheText)
{
    QGraphicsTextItem item;
    item.setHtml("<p>Hi <span style=\"color:#ff0000\">red</span></p><p>two</p>");
    QTextDocument* document = item.document();
    const QString text = document->toPlainText();
    // The count includes the separator that ends each paragraph: 6 for "Hi red", 3 for "two" and 2
    // separators make 11.
    const int n = document->characterCount();
    auto* updater = new VisibleCharUpdater(n, &item);
    EXPECT_EQ(updater->parent(), &item);

    // k is the number of document positions that stay visible, so 0 hides everything and n
    // nothing. Only the colours may change, which is why the plain text is compared at every step.
    for (int k = 0; k <= n; ++k) {
        updater->setProperty("currentVisibleChar", k);
        EXPECT_EQ(updater->property("currentVisibleChar").toInt(), k);
        EXPECT_EQ(document->toPlainText(), text) << k;
        const std::vector<int> alphas = foregroundAlphas(document);
        // Positions count the separator between the two paragraphs, which no fragment holds.
        int position = 0;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (int i = 0; i < block.length() - 1; ++i) {
                // The two counters drift apart after the first paragraph: the t of "two" has alpha
                // index 6 but document position 7.
                const int at = block.position() + i;
                EXPECT_EQ(alphas[size_t(position++)] == 0, at >= k) << "k " << k << " position " << at;
            }
    }
    // Shown again, the red word keeps its colour.
    QTextCursor cursor(document);
    // Without a selection, charFormat() describes the character before the cursor, so position 4
    // reads the r of "red" at position 3.
    cursor.setPosition(4);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor("#ff0000"));
    updater->setProperty("currentVisibleChar", 2);
    cursor.setPosition(4);
    EXPECT_EQ(cursor.charFormat().foreground().color().alpha(), 0);
}

TEST(EditAll, OneUndoStepOverTheWholeDocument)
{
    QTextDocument document;
    document.setHtml("<p>one <b>two</b></p><p>three</p>");
    // setHtml() resets the undo history, so whatever can be undone later comes from EditAll alone.
    ASSERT_FALSE(document.isUndoAvailable());
    int calls = 0;
    EditAll(&document, [&](QTextCursor& cursor) {
        ++calls;
        EXPECT_EQ(cursor.selectionStart(), 0);
        // The selection stops before the document's final separator, which characterCount()
        // includes.
        EXPECT_EQ(cursor.selectionEnd(), document.characterCount() - 1);
        QTextCharFormat italic;
        italic.setFontItalic(true);
        cursor.mergeCharFormat(italic);
        cursor.mergeCharFormat(italic); // a second edit inside the same step
    });
    EXPECT_EQ(calls, 1);
    const auto italicAt = [&](int position) {
        QTextCursor at(&document);
        at.setPosition(position);
        return at.charFormat().fontItalic();
    };
    // Each position reads the character before it: a plain one, a bold one and one in the second
    // paragraph, so the edit is seen across formats and blocks.
    for (int position : { 1, 6, 10 })
        EXPECT_TRUE(italicAt(position)) << position;
    document.undo(); // one undo takes back the whole edit
    for (int position : { 1, 6, 10 })
        EXPECT_FALSE(italicAt(position)) << position;
    EXPECT_FALSE(document.isUndoAvailable());
    // Without a document the callback is not run, so the count stays at 1.
    EditAll(nullptr, [&](QTextCursor&) { ++calls; });
    EXPECT_EQ(calls, 1);
}

} // namespace
