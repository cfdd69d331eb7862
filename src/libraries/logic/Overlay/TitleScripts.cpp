/*
 * Decides which items of a preset appear, when, and with what movement. Plain, nested and by-kind
 * scripts derive a timing per item and pass it to addTimedItem, which adds role and visibility.
 * The reveal and pair scripts instead build text with createGraphicsItem and attach movement and
 * visibility themselves, so the role of such a text is not used. Scripts of one family share a
 * function and differ in the values bound to them in the table. Their delays are written for speed
 * 1 and divided by the title's speed.
 */
#include "logic/Overlay/TitleScripts.h"

#include "logic/Overlay/StandardRoles.h"
#include "logic/Overlay/TitleTime.h"

#include "KQt/Scene/GraphicsEffectClip.h"
#include "Korrin/Util/PropertyAnimationControlled.h"
#include "Korrin/Util/SequentialAnimationControlled.h"

#include <QGraphicsObject>
#include <QGraphicsScene>

#include <algorithm>
#include <utility>
#include <vector>

using Korrin::Util::PropertyAnimationControlled;
using Timing = TitleOverlayProvider::SceneTiming;

namespace {

// Gives every item the title's full range and speed. Items enter the scene in preset order, so of
// two with equal Z the later one is painted over the earlier one.
void empty(
    const TitleOverlayProvider& provider, const Overlay::Preset& preset, const Timing& timing, QGraphicsScene* scene)
{
    for (const Overlay::Item& item : preset.items)
        provider.addTimedItem(item, timing, scene);
}

// The items' ranges nest, the first item outermost: each comes into view d later and leaves d earlier than the one
// before it. The rounding of every step carries into the next.
void oneByOne(
    const TitleOverlayProvider& provider, const Overlay::Preset& preset, const Timing& timing, QGraphicsScene* scene)
{
    const int half = TitleTime::rangeLength(timing) / 2;
    // The step divides half the range by one more than the number of items, which leaves time for
    // the innermost one. With 10000 ms, 3 items and speed 1, half is 5000 and d is 1250: the
    // ranges are 0 to 10000, 1250 to 8750 and 2500 to 7500. The added 1 also keeps the divisor
    // above 0 for an empty preset.
    const double d = half / (TitleTime::validSpeed(timing.speed) * double(preset.items.size() + 1));
    Timing t = timing;
    for (const Overlay::Item& item : preset.items) {
        provider.addTimedItem(item, t, scene);
        // Both ends are truncated at each step. With 4000 ms, 5 items and speed 1, d is 333.33:
        // the starts run 0, 333, 666, 999 and the ends 4000, 3666, 3332, 2998.
        t.start = TitleTime::truncate(t.start + d);
        t.end = TitleTime::truncate(t.end - d);
    }
}

// Delays of the scripts that time SVG and text items apart, in milliseconds at speed 1. Text items play three times
// faster than the title.
struct KindTiming
{
    int firstSvgDelay;
    int svgDelay; // of the SVG items after the first
    int textDelay;
    int textDelayPerItem; // times k for the k-th text item, k from 1
    int textEndCut;
};

// Times pictures and text separately, counting each kind in preset order. Delays are always taken
// from the title's timing and never from the item's copy, so the tripled speed of text does not
// shorten its delay.
void byKind(const KindTiming& kinds, const TitleOverlayProvider& provider, const Overlay::Preset& preset,
    const Timing& timing, QGraphicsScene* scene)
{
    int svgCount = 0;
    int textCount = 0;
    for (const Overlay::Item& item : preset.items) {
        Timing t = timing;
        if (item.type == Overlay::Item::PICTURE) {
            // The counter rises after the comparison, so only the first picture takes
            // firstSvgDelay. With the values 3500 and 0 of "SunLabel" the first picture waits 3.5
            // seconds at speed 1 and the others start with the title.
            t.start = TitleTime::offset(timing.start, svgCount++ == 0 ? kinds.firstSvgDelay : kinds.svgDelay, timing);
        } else if (item.type == Overlay::Item::TEXT) {
            // Counted before use, so the first text item already waits one textDelayPerItem. With
            // the 1500 of "Line" the texts start at 1500, 3000 and 4500 ms at speed 1, and at 750,
            // 1500 and 2250 at speed 2.
            ++textCount;
            t.start
                = TitleTime::offset(timing.start, kinds.textDelay + double(kinds.textDelayPerItem) * textCount, timing);
            // The cut is scaled like a delay. For "Frame" over 0 to 10000 the text shows from 1500
            // to 8500 at speed 1, and from 750 to 9250 at speed 2.
            t.end = TitleTime::offset(timing.end, -kinds.textEndCut, timing);
            t.speed = timing.speed * 3;
        } else {
            // Items of other types are left out here, before addTimedItem could log a warning
            // about them.
            continue;
        }
        provider.addTimedItem(item, t, scene);
    }
}

// Text revealed through a widening clip, held, and faded out by the title's end; SVG items keep the title's timing.
struct Reveal
{
    // Milliseconds at speed 1: the text stays hidden for `delay`, then its clip opens over
    // `reveal`.
    int delay;
    int reveal;
    bool fromCentre; // else from the left
};

void revealed(const Reveal& how, const TitleOverlayProvider& provider, const Overlay::Preset& preset,
    const Timing& timing, QGraphicsScene* scene)
{
    for (const Overlay::Item& item : preset.items) {
        if (item.type == Overlay::Item::PICTURE) {
            provider.addTimedItem(item, timing, scene);
            continue;
        }
        if (item.type != Overlay::Item::TEXT)
            continue;
        // Subtracted in double, because the difference of two ints can exceed the int range.
        const double length = double(timing.end) - timing.start;
        // With a delay of 4250 the title must last more than 4250 ms at speed 1, or more than 2125
        // at speed 2, for its text to be built at all.
        if (length <= how.delay / TitleTime::validSpeed(timing.speed))
            continue; // too short a title to show its text
        // The opening runs from s to e. The values 4250 and 1150 in a title starting at 0 give
        // 4250 and 5400 at speed 1, and 2125 and 2700 at speed 2.
        const int s = TitleTime::offset(timing.start, how.delay, timing);
        const int e = TitleTime::offset(s, how.reveal, timing);
        QGraphicsObject* gi = provider.createGraphicsItem(
            item, scene->sceneRect().size(), Timing { s, e, timing.speed, timing.timeline });
        // No null check is needed: the type is TEXT, and for that createGraphicsItem always
        // returns an item.
        scene->addItem(gi);

        const QRectF br = gi->boundingRect();
        auto* effect = new GraphicsEffectClip(br, nullptr);
        gi->setGraphicsEffect(effect);
        // The clip starts with no width and grows to the full bounds. For bounds from 0 to 400,
        // the halfway clip covers 100 to 300 when opening from the centre and 0 to 200 when
        // opening from the left.
        const double left = how.fromCentre ? br.left() + 0.5 * br.width() : br.left();
        auto* opening = new PropertyAnimationControlled(effect, "clipRect", effect);
        opening->setStartValue(QRectF(left, br.top(), 0.0, br.height()));
        opening->setEndValue(br);
        opening->setDuration(std::max(e - s, 0));
        QAbstractAnimation* animation = opening;
        // The fade is added only if the opening ends before the title does. For a title of 0 to
        // 10000 with s at 4250, the full run is 5750 ms and the fade 1000, or 500 at speed 2. The
        // returned animation takes the place of `opening` and is the one to drive.
        if (e < timing.end)
            animation = addFadeOutToAnimation(opening, gi, timing.end - s, TitleTime::offset(0, 1000, timing));
        // Driven up to the title's end and not just to e, so that the time after the opening is
        // covered too.
        TitleTime::driveByTimeLine(animation, gi, s, timing.end, timing.timeline);
        TitleTime::showOnlyDuring(gi, s, timing.end, timing.timeline);
    }
}

enum class Pair { Credits, Overlap, Drifting };

// The first two text items of the preset, moved together over the title's range; nothing else is shown.
void textPair(Pair kind, const TitleOverlayProvider& provider, const Overlay::Preset& preset, const Timing& timing,
    QGraphicsScene* scene)
{
    std::vector<std::pair<QGraphicsObject*, QRectF>> pair;
    for (const Overlay::Item& item : preset.items) {
        if (item.type != Overlay::Item::TEXT)
            continue;
        QGraphicsObject* gi = provider.createGraphicsItem(item, scene->sceneRect().size(), timing);
        scene->addItem(gi);
        // The bounds are kept from before any movement is attached. driveByTimeLine puts an item
        // at the current time at once, so measuring in the loop below could give the second item a
        // first one that has already moved.
        pair.emplace_back(gi, gi->sceneBoundingRect());
        if (pair.size() == 2)
            break;
    }
    if (pair.size() < 2) {
        // A lone text item stands still, but only over its title's range like any other title item.
        for (const auto& lone : pair)
            TitleTime::showOnlyDuring(lone.first, timing.start, timing.end, timing.timeline);
        return;
    }
    // Only the credits sort by position. The other two kinds keep preset order, which there
    // decides the direction each text gets.
    if (kind == Pair::Credits && pair[0].second.top() > pair[1].second.top())
        std::swap(pair[0], pair[1]); // the upper one first

    for (int i = 0; i < 2; ++i) {
        QGraphicsObject* gi = pair[size_t(i)].first;
        const double sceneWidth = scene->sceneRect().width();
        PropertyAnimationControlled* movement = nullptr;
        switch (kind) {
        // Each text is given the other's height as an offset, with opposite signs. With an upper
        // text 80 high and a lower one 40 high, the upper gets -40 and the lower 80, which is why
        // the upper one must come first.
        case Pair::Credits:
            movement = i == 0
                ? createRollAnimation(gi, timing, true, false, 0.0, -pair[1].second.height(), QEasingCurve::Linear)
                : createRollAnimation(gi, timing, true, false, pair[0].second.height(), 0.0, QEasingCurve::Linear);
            break;
        // The offsets are half the scene's width plus the text's own width, with opposite signs.
        // In a scene 1280 wide a text 300 wide gets 940, negative for the first item.
        case Pair::Overlap:
            movement = i == 0 ? createRollAnimation(gi, timing, false, true, 0.0,
                           -(sceneWidth / 2 + pair[0].second.width()), QEasingCurve::Linear)
                              : createRollAnimation(gi, timing, false, false, 0.0,
                                  sceneWidth / 2 + pair[1].second.width(), QEasingCurve::Linear);
            break;
        // No extra offset; the two texts differ only in the direction flag. OutInCubic slows
        // towards the middle of the run and speeds up again after it, so both texts linger
        // halfway.
        case Pair::Drifting:
            movement = createRollAnimation(gi, timing, false, i == 0, 0.0, 0.0, QEasingCurve::OutInCubic);
            break;
        }
        TitleTime::driveByTimeLine(movement, gi, timing.start, timing.end, timing.timeline);
        TitleTime::showOnlyDuring(gi, timing.start, timing.end, timing.timeline);
    }
}

} // namespace

namespace TitleScripts {

QMap<QString, TitleOverlayProvider::ScriptDescription> table(const TitleOverlayProvider& provider)
{
    using Description = TitleOverlayProvider::ScriptDescription;
    // The closures copy this pointer, so the provider must outlive the table. It does when it
    // holds the table as its own member and is never copied.
    const TitleOverlayProvider* p = &provider;
    // The values are captured by copy, because the parameter is gone by the time the script runs.
    const auto byKindScript = [p](KindTiming kinds) {
        return Description([p, kinds](const Overlay::Preset& preset, const Timing& timing,
                               QGraphicsScene* scene) { byKind(kinds, *p, preset, timing, scene); },
            {});
    };
    const auto revealScript = [p](Reveal how) {
        return Description([p, how](const Overlay::Preset& preset, const Timing& timing,
                               QGraphicsScene* scene) { revealed(how, *p, preset, timing, scene); },
            {});
    };
    const auto pairScript = [p](Pair kind) {
        return Description([p, kind](const Overlay::Preset& preset, const Timing& timing,
                               QGraphicsScene* scene) { textPair(kind, *p, preset, timing, scene); },
            {});
    };

    QMap<QString, Description> scripts;
    scripts.insert(QStringLiteral("Empty"),
        Description([p](const Overlay::Preset& preset, const Timing& timing,
                        QGraphicsScene* scene) { empty(*p, preset, timing, scene); },
            {}));
    scripts.insert(QStringLiteral("OneByOne"),
        Description([p](const Overlay::Preset& preset, const Timing& timing,
                        QGraphicsScene* scene) { oneByOne(*p, preset, timing, scene); },
            {}));
    scripts.insert(QStringLiteral("Something scrolling"),
        Description([](const Overlay::Preset&, const Timing&, QGraphicsScene*) {},
            { QStringLiteral("Background"), QStringLiteral("MainTitle") }));
    // { first SVG delay, further SVG delay, text delay, text delay per text item, cut of the text's end }
    scripts.insert(QStringLiteral("Frame"), byKindScript({ 0, 0, 1500, 0, 1500 }));
    scripts.insert(QStringLiteral("Line"), byKindScript({ 0, 0, 0, 1500, 0 }));
    // With all delays 0 this still differs from "Empty": text plays at three times the title's
    // speed.
    scripts.insert(QStringLiteral("TvExperts"), byKindScript({ 0, 0, 0, 0, 0 }));
    scripts.insert(QStringLiteral("RibbonTheEnd"), byKindScript({ 0, 0, 1000, 0, 0 }));
    scripts.insert(QStringLiteral("RibbonAndStars"), byKindScript({ 0, 0, 2000, 0, 0 }));
    scripts.insert(QStringLiteral("SimpleStars"), byKindScript({ 1500, 1500, 0, 0, 0 }));
    scripts.insert(QStringLiteral("LabelGeometric"), byKindScript({ 0, 0, 4000, 0, 0 }));
    scripts.insert(QStringLiteral("SunLabel"), byKindScript({ 3500, 0, 4500, 0, 0 }));
    scripts.insert(QStringLiteral("HeartLabel"), revealScript({ 4250, 1150, true }));
    scripts.insert(QStringLiteral("DoodleFriendship"), revealScript({ 900, 3100, false }));
    scripts.insert(QStringLiteral("Credits"), pairScript(Pair::Credits));
    scripts.insert(QStringLiteral("Overlap"), pairScript(Pair::Overlap));
    scripts.insert(QStringLiteral("Drifting"), pairScript(Pair::Drifting));
    return scripts;
}

} // namespace TitleScripts
