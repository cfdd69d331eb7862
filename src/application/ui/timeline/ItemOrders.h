// The fixed orders in which the timeline view sorts graphics items and clips. Each is a strict weak order: a functor
// whose operator()(a, b) answers true when a goes before b, fit for std::sort, std::min_element and ordered sets.
#pragma once

#include "Timeline/Clip.h"
#include "Timeline/ClipTiming.h"
#include "Timeline/Object.h"

#include <boost/function.hpp>

class QGraphicsItem;

// By scene x.
struct XOrder
{
    bool operator()(const QGraphicsItem* a, const QGraphicsItem* b) const;
};

// By scene y.
struct YOrder
{
    bool operator()(const QGraphicsItem* a, const QGraphicsItem* b) const;
};

// By scene y, then by scene x.
struct YXOrder
{
    bool operator()(const QGraphicsItem* a, const QGraphicsItem* b) const;
};

// By track, then level within the track, then start.
struct ClipTimingOrder
{
    bool operator()(const Timeline::ClipTiming& a, const Timeline::ClipTiming& b) const;
};

// Clips by their timings in one timeline. A clip the timeline has no timing for goes after every clip it has one for;
// two such clips go by address. (An event handler may hold a clip the model has just dropped: ordering it must not
// throw.)
class ClipOrder
{
public:
    explicit ClipOrder(const Timeline::Object* timeline)
        : timeline(timeline)
    { }
    bool operator()(const Timeline::Clip* a, const Timeline::Clip* b) const;

private:
    const Timeline::Object* timeline;
};

// Anything that a function maps to a timing, by those timings. An empty function throws boost::bad_function_call.
template <class T> class ClipOrderT
{
public:
    using TimingOf = boost::function<Timeline::ClipTiming(const T&)>;

    explicit ClipOrderT(TimingOf timingOf)
        : timingOf(std::move(timingOf))
    { }
    bool operator()(const T& a, const T& b) const { return ClipTimingOrder()(timingOf(a), timingOf(b)); }

private:
    TimingOf timingOf;
};
