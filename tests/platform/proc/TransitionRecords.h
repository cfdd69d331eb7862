// Transition records of every kind for tests and the benchmark: the defaults, every named value of each enumeration,
// values outside them, and counts and sizes far beyond any frame.
#pragma once

#include "Korrin/Proc/SettingsEffectTransitions.h"
#include "Korrin/Proc/SettingsTransitions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TransitionRecords {

// Copying one of these copies the pointer and not the record, so the lists, the copies made in a
// range loop and the groups of the contact sheets all refer to the same object. That is harmless
// because nothing can change the record once it is in here.
struct Named
{
    // Goes into the failure messages, so it has to identify the parameter set by itself: the class
    // id, a space, then the values that were set.
    std::string name;
    // Held by its base class; the concrete kind is recovered at run time through GetClassId().
    std::shared_ptr<const Korrin::Proc::Settings> record;
};

// Builds the record with its defaults, lets `fill` change it while it is still mutable, then hands
// it on as const. Record can't be deduced from a lambda and has to be written out at the call;
// that also fixes the type of `r` in the callers' generic lambdas.
template <class Record> Named Make(const std::string& name, const std::function<void(Record&)>& fill = {})
{
    auto record = std::make_shared<Record>();
    // Calling an empty std::function throws std::bad_function_call, so a record that keeps its
    // defaults has to skip the call.
    if (fill)
        fill(*record);
    // For instance Make<SettingsTransitionPush>("dir 3", ...) is named by the class id of the push
    // followed by " dir 3".
    return Named { Record::CLASS_ID + " " + name, record };
}

// The class ids of `records`, sorted, each as often as it comes.
inline std::vector<std::string> ClassIds(const std::vector<Named>& records)
{
    // Duplicates stay in: in a comparison with a table of ids, a kind listed twice must show up as
    // well as one left out.
    std::vector<std::string> ids;
    for (const Named& named : records)
        ids.push_back(named.record->GetClassId());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Takes its argument by value so that the caller's list keeps its order. Together with ClassIds()
// it makes two lists comparable whatever order they were written in.
inline std::vector<std::string> Sorted(std::vector<std::string> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// One record per kind with its defaults.
inline std::vector<Named> Defaults()
{
    using namespace Korrin::Proc;
    // A kind added to the table of transition class ids needs a line here too, or the test that
    // compares the two lists fails. The order is free for that comparison, as both sides are
    // sorted.
    return { Make<SettingsTransitionFadeInFadeOut>("default"), Make<SettingsTransitionCrossfade>("default"),
        Make<SettingsTransitionKenBurns>("default"), Make<SettingsTransitionBlur>("default"),
        Make<SettingsTransitionOrigamiPleats>("default"), Make<SettingsTransitionOrigamiValley>("default"),
        Make<SettingsTransitionOrigamiFlips>("default"), Make<SettingsTransitionSmear>("default"),
        Make<SettingsEffectBarnDoor>("default"), Make<SettingsEffectCircle>("default"),
        Make<SettingsEffectSlidingDoor>("default"), Make<SettingsEffectSlide>("default"),
        Make<SettingsEffectRadial>("default"), Make<SettingsEffectDirectCrossFade>("default"),
        Make<SettingsEffectWipe>("default"), Make<SettingsEffectMatrix>("default"),
        Make<SettingsEffectRipple>("default"), Make<SettingsEffectSnake>("default"),
        Make<SettingsTransitionZoom>("default"), Make<SettingsTransitionScale>("default"),
        Make<SettingsTransitionBlinds>("default"), Make<SettingsTransitionPush>("default"),
        Make<SettingsTransitionLens>("default"), Make<SettingsTransitionSpiral>("default"),
        Make<SettingsTransitionDisintegrate>("default"), Make<SettingsTransitionShatter>("default"),
        Make<SettingsTransitionRippleSmooth>("default"), Make<SettingsTransitionPinwheel>("default"),
        Make<SettingsTransitionWaterbrush>("default"), Make<SettingsTransitionRoll>("default"),
        Make<SettingsTransitionTwist>("default"), Make<SettingsTransitionPageturn>("default") };
}

// The defaults, then every named value and values from a damaged project file.
inline std::vector<Named> All()
{
    using namespace Korrin::Proc;
    // Starting from the defaults puts the default record of a kind before its other records, so it
    // is also the first row of that kind's contact sheet.
    std::vector<Named> all = Defaults();
    // Holds a reference to `all`, so it must not be used after this function returns.
    const auto add = [&all](Named named) { all.push_back(std::move(named)); };
    // The loops run over plain integers and cast them, because a value without an enumerator, such
    // as 99, has no other way into the record. The number goes into the label too, since the label
    // is what a failing test prints.
    for (int d : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 99 })
        add(Make<SettingsTransitionKenBurns>("direction " + std::to_string(d),
            [d](auto& r) { r.SetDirection(static_cast<SettingsTransitionKenBurns::Direction>(d)); }));
    // One value goes into both setters, which gives 4 records instead of the 16 of a full
    // crossing. UINT_MAX turns to -1 when converted to a 32-bit int and wraps to 0 when 1 is
    // added.
    for (unsigned v : { 0u, 5u, 100u, UINT_MAX })
        add(Make<SettingsTransitionKenBurns>("fade and zoom " + std::to_string(v), [v](auto& r) {
            r.SetFade(v);
            r.SetZoom(v);
        }));
    // The -1 is below the range and the 7 above it, so a lookup that checks one bound alone is
    // caught by the other value.
    for (int t : { 0, 1, 2, 7, -1 })
        add(Make<SettingsTransitionBlur>("type " + std::to_string(t),
            [t](auto& r) { r.blurType = static_cast<SettingsTransitionBlur::BlurType>(t); }));
    // Crossing 5 directions with 4 counts gives 20 records, so an extreme count is also tried with
    // each direction, the unknown 9 included.
    for (int d : { 0, 1, 2, 3, 9 })
        for (unsigned n : { 0u, 1u, 4u, UINT_MAX })
            add(Make<SettingsTransitionOrigamiPleats>(
                "dir " + std::to_string(d) + " num " + std::to_string(n), [d, n](auto& r) {
                    r.SetDir(static_cast<SettingsTransitionOrigamiPleats::Direction>(d));
                    r.SetNum(n);
                }));
    // A count of 0 matters because it would be a divisor wherever the frame is shared out among
    // the flaps; UINT_MAX gives more flaps than there are pixels.
    for (unsigned n : { 0u, 1u, 5u, UINT_MAX })
        add(Make<SettingsTransitionOrigamiFlips>("num " + std::to_string(n), [n](auto& r) { r.SetNum(n); }));
    for (int d : { 0, 1, 2, 3, 4, 5, 6, 7, 42 })
        add(Make<SettingsTransitionSmear>("direction " + std::to_string(d),
            [d](auto& r) { r.SetDirection(static_cast<SettingsTransitionSmear::Direction>(d)); }));
    for (int d : { 0, 3, 5, 1 })
        add(Make<SettingsEffectBarnDoor>("direction " + std::to_string(d),
            [d](auto& r) { r.direction = static_cast<SettingsEffectBarnDoor::Direction>(d); }));
    for (int d : { 0, 1, 2 })
        add(Make<SettingsEffectCircle>("direction " + std::to_string(d),
            [d](auto& r) { r.direction = static_cast<SettingsEffectCircle::Direction>(d); }));
    for (int d : { 0, 1, 2 })
        add(Make<SettingsEffectSlidingDoor>("direction " + std::to_string(d),
            [d](auto& r) { r.direction = static_cast<SettingsEffectSlidingDoor::Direction>(d); }));
    for (int d : { 0, 1, 2, 3, 4, 5, 6, 7, 8 })
        add(Make<SettingsEffectSlide>("direction " + std::to_string(d),
            [d](auto& r) { r.direction = static_cast<SettingsEffectSlide::Direction>(d); }));
    for (int d : { 0, 1, 2 })
        add(Make<SettingsEffectRadial>("direction " + std::to_string(d),
            [d](auto& r) { r.direction = static_cast<SettingsEffectRadial::Direction>(d); }));
    // NaN compares false with everything, so a clamp made of comparisons may let it through, while
    // -1.0 and 1e300 test the two bounds. The labels come from std::to_string, which writes 1e300
    // out in full with its 301 digits, so a few names are very long.
    for (int d : { 0, 1, 2, 3, 4, 5, 6, 7, 99 })
        for (double s : { 0.0, 0.5, 1.0, std::nan(""), -1.0, 1e300 })
            add(Make<SettingsEffectDirectCrossFade>(
                "direction " + std::to_string(d) + " smooth " + std::to_string(s), [d, s](auto& r) {
                    r.direction = static_cast<SettingsEffectDirectCrossFade::Direction>(d);
                    r.SetSmoothPart(s);
                }));
    // With INT_MAX as the width, adding even one pixel overflows a signed int, and -5 would put
    // the two sides of the soft edge in the wrong order if it were used as it stands.
    for (int d : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 })
        for (int s : { 0, 1, 40, -5, INT_MAX })
            add(Make<SettingsEffectWipe>(
                "direction " + std::to_string(d) + " width " + std::to_string(s), [d, s](auto& r) {
                    r.direction = static_cast<SettingsEffectWipe::Direction>(d);
                    r.SetSmoothWidth(s);
                }));
    // Both counts reach UINT_MAX in the same record once, so a product of the two formed in
    // unsigned arithmetic wraps around to 1.
    for (unsigned b : { 0u, 19u, UINT_MAX })
        for (unsigned s : { 0u, 2u, UINT_MAX })
            add(Make<SettingsEffectMatrix>(
                "blocks " + std::to_string(b) + " smooth " + std::to_string(s), [b, s](auto& r) {
                    r.SetBlockCount(b);
                    r.SetSmoothness(s);
                }));
    // An unknown mode and an unknown centre are crossed with the valid ones, so that each fallback
    // is also seen without the other.
    for (int mode : { 0, 1, 5 })
        for (int centre : { 0, 1, 2, 3, 4, 9 })
            add(Make<SettingsEffectRipple>(
                "mode " + std::to_string(mode) + " centre " + std::to_string(centre), [mode, centre](auto& r) {
                    r.SetMode(static_cast<SettingsEffectRipple::Modes>(mode));
                    r.SetPoint(RelativePoint(static_cast<RelativePoint::Centers>(centre)));
                }));
    // All four numbers are extreme at once here: zero periods and waves in one record, and in the
    // other values whose sums and products wrap in unsigned arithmetic.
    for (unsigned v : { 0u, UINT_MAX })
        add(Make<SettingsEffectRipple>("all " + std::to_string(v), [v](auto& r) {
            r.SetAmplitude(v);
            r.SetAmpMode(v);
            r.SetPeriod(v);
            r.SetWaveCount(v);
        }));
    // A thickness of 0 would be a zero divisor or a step that never advances if it were used
    // directly, and UINT_MAX is a band larger than the whole frame.
    for (unsigned t : { 0u, 1u, 4u, UINT_MAX })
        for (unsigned s : { 0u, 6u, UINT_MAX })
            add(Make<SettingsEffectSnake>(
                "thickness " + std::to_string(t) + " smooth " + std::to_string(s), [t, s](auto& r) {
                    r.SetThickness(t);
                    r.SetSmoothness(s);
                }));
    for (int t : { 0, 1, 2, 3 })
        add(Make<SettingsTransitionZoom>(
            "type " + std::to_string(t), [t](auto& r) { r.SetType(static_cast<SettingsTransitionZoom::Type>(t)); }));
    for (int t : { 0, 1, 2 })
        add(Make<SettingsTransitionScale>(
            "type " + std::to_string(t), [t](auto& r) { r.SetType(static_cast<SettingsTransitionScale::Type>(t)); }));
    add(Make<SettingsTransitionBlinds>(
        "type 1", [](auto& r) { r.SetType(static_cast<SettingsTransitionBlinds::Type>(1)); }));
    for (int d : { 0, 1, 2, 3, 4 })
        add(Make<SettingsTransitionPush>(
            "dir " + std::to_string(d), [d](auto& r) { r.SetDir(static_cast<SettingsTransitionPush::Direction>(d)); }));
    // Two kinds share this loop, so their records alternate in the list. Code that wants them by
    // kind has to group by class id, as the contact sheets do.
    for (int t : { 0, 1, 2, 3 }) {
        add(Make<SettingsTransitionLens>(
            "type " + std::to_string(t), [t](auto& r) { r.SetType(static_cast<SettingsTransitionLens::Type>(t)); }));
        add(Make<SettingsTransitionSpiral>(
            "type " + std::to_string(t), [t](auto& r) { r.SetType(static_cast<SettingsTransitionSpiral::Type>(t)); }));
    }
    for (unsigned n : { 0u, 1u, UINT_MAX })
        add(Make<SettingsTransitionDisintegrate>("num " + std::to_string(n), [n](auto& r) { r.SetNum(n); }));
    // The count of pieces is crossed with the directions, 16 records in all, because a piece's
    // flight depends on both.
    for (unsigned n : { 0u, 2u, 8u, UINT_MAX })
        for (int d : { 0, 1, 2, 3 })
            add(Make<SettingsTransitionShatter>(
                "num " + std::to_string(n) + " dir " + std::to_string(d), [n, d](auto& r) {
                    r.SetNum(n);
                    r.SetDir(static_cast<SettingsTransitionShatter::Direction>(d));
                }));
    // INT_MIN has no positive counterpart in an int, so negating it or taking its absolute value
    // overflows. The same value goes into frequency and amplitude, so both are extreme together.
    for (int v : { 0, -5, INT_MAX, INT_MIN })
        add(Make<SettingsTransitionRippleSmooth>("values " + std::to_string(v), [v](auto& r) {
            r.SetFreq(v);
            r.SetAmpl(v);
        }));
    // The count varies on its own and the other three numbers move together, which keeps this at
    // 15 records where a full crossing would give 135.
    for (int n : { 5, 1, 0, -3, INT_MAX })
        for (int v : { 0, 50, INT_MIN })
            add(Make<SettingsTransitionPinwheel>(
                "num " + std::to_string(n) + " values " + std::to_string(v), [n, v](auto& r) {
                    r.SetNum(n);
                    r.SetAmpl(v);
                    r.SetFreq(v);
                    r.SetSmoothness(v);
                }));
    // Angles of both signs and at both limits of int are crossed with sizes and roughnesses from 0
    // to UINT_MAX: 6 x 3 x 3 = 54 records.
    for (int a : { -100, 93, 0, 450, INT_MIN, INT_MAX })
        for (unsigned s : { 0u, 45u, UINT_MAX })
            for (unsigned rough : { 0u, 30u, UINT_MAX })
                add(Make<SettingsTransitionWaterbrush>(
                    "angle " + std::to_string(a) + " size " + std::to_string(s) + " rough " + std::to_string(rough),
                    [a, s, rough](auto& r) {
                        r.SetAngle(a);
                        r.SetSize(s);
                        r.SetRough(rough);
                    }));
    // Another 54 records; the directions 7 and -1 meet each size and each type, so an unknown
    // direction is tried with a zero and a huge roll too.
    for (unsigned s : { 0u, 18u, UINT_MAX })
        for (int d : { 0, 1, 2, 3, 7, -1 })
            for (int t : { 0, 1, 5 })
                add(Make<SettingsTransitionRoll>(
                    "size " + std::to_string(s) + " dir " + std::to_string(d) + " type " + std::to_string(t),
                    [s, d, t](auto& r) {
                        r.SetSize(s);
                        r.SetDir(static_cast<SettingsTransitionRoll::Direction>(d));
                        r.SetType(static_cast<SettingsTransitionRoll::Type>(t));
                    }));
    // The -1 would become a huge index if it were converted to unsigned for a table lookup.
    for (int t : { 0, 1, 2, 3, 4, 5, 6, 7, 8, -1 })
        add(Make<SettingsTransitionTwist>(
            "type " + std::to_string(t), [t](auto& r) { r.SetType(static_cast<SettingsTransitionTwist::Type>(t)); }));
    for (int d : { 0, 1, 2 })
        for (int t : { 0, 1, 2 })
            add(Make<SettingsTransitionPageturn>(
                "dir " + std::to_string(d) + " type " + std::to_string(t), [d, t](auto& r) {
                    r.SetDir(static_cast<SettingsTransitionPageturn::Direction>(d));
                    r.SetType(static_cast<SettingsTransitionPageturn::Type>(t));
                }));
    // The list holds 437 records: 32 defaults and 405 from the loops and the single blinds record.
    // Tests render it whole at several sizes, so one more value in a nested loop costs that many
    // renders over again.
    return all;
}

} // namespace TransitionRecords
