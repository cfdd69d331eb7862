// Composition::StreamEngine: builds one composed stream of one composition for one consumer's stream record.
//
// Owns: the processing objects of the composed stream (smart maps, and the placements of the sources, blank streams
// and effects on them, through intrusive pointers). A placement lasts exactly as long as its handle is held in
// `mapped`, `fillers` or `effects`; a rebuild keeps the source placements that are still right and replaces the rest.
// The provider that made the engine owns it, the slave stream records and the composed stream record, and deletes the
// engine through its concrete class. Sends no messages and knows nothing of its provider. GUI thread only; the
// library's reading threads are kept off the maps between lock() and unlock().
// Times: model milliseconds; the library counts microseconds (model × 1000, library / 1000 truncated toward zero).
#pragma once

#include "logic/Composition/Slave.h"
#include "logic/EmptyStream.h"

#include "Composition/Object.h"
#include "Composition/Range.h"

#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/ISmartMap.h"

#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QPair>

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Composition {

template <class M, class IStream, class ISmartMap, class IMappedStream> class StreamEngine
{
public:
    using SlaveType = Slave<M, IStream>;
    using IMappedStreamType = IMappedStream;
    using Collision = QPair<Composition::Range, const Composition::Range*>;
    // A slave's source stream as placed, with what it was prepared from: while its record keeps that stream and its
    // range keeps that length and level, a rebuild keeps the placement and at most moves it to the range's start.
    struct Placed
    {
        boost::intrusive_ptr<IMappedStream> handle;
        boost::intrusive_ptr<IStream> prepared; // the source record's stream it was built over
        long long length = 0; // ms
        int level = 0;
        // Where the rebuilds put it on its map, µs; negative when not known here. Asking the map locks it and looks
        // the placement up, for every slave of every rebuild.
        long long position = -1;
    };

    explicit StreamEngine(const ::Stream::Object<M, IStream>* stream)
        : stream(stream)
    { }
    virtual ~StreamEngine() = default;
    StreamEngine(const StreamEngine&) = delete;
    StreamEngine& operator=(const StreamEngine&) = delete;

    virtual boost::intrusive_ptr<ISmartMap> level2map(int level) = 0;
    virtual boost::intrusive_ptr<IStream> impl() = 0;
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual void fixup() = 0;
    // A blank stream of `duration` µs in the engine's output format: black frames or silence.
    virtual boost::intrusive_ptr<IStream> createEmptyStream(qint64 duration);
    // A transition effect of the engine's medium for a settings class id; null when the library has none.
    virtual boost::intrusive_ptr<Korrin::Proc::IEffect> createTransitionEffect(const std::string& classId) = 0;

    // The stretches of [0, end of the composition) in which no slave of the level plays, in ascending order.
    QList<Composition::Range> findHoles(int level) const;
    // The overlaps of start-order neighbours of the level, each from the later start to where the earlier source
    // ends as placed, paired with the earlier range. Every slave of the level must be placed in `mapped`.
    QList<Collision> findCollisions(int level) const;

    const Composition::Object* composition = nullptr;
    const ::Stream::Object<M, IStream>* stream;
    QMultiMap<qint64, SlaveType> slaves; // by the range's start; ranges with equal starts each have their own
    // Looked up for every slave at every rebuild, thousands for an edit of a long timeline: hashed, not searched.
    QHash<const ::Stream::Object<M, IStream>*, Placed> mapped;
    QList<boost::intrusive_ptr<IMappedStream>> fillers;
    QList<boost::intrusive_ptr<Korrin::Proc::IMappedEffect>> effects;
    QEventLoop readiness;
    bool dirty = false;
    // The output format changed since the last rebuild: the next one prepares every source stream again.
    bool formatChanged = false;
    // The ranges that gained a source since the last rebuild looked for ranges without a slave: a range gets a slave
    // once it has a source, so a rebuild looks only at these, unless `seekAllSlaves` says to look at every range (a
    // new engine, or more ranges than are worth looking at one by one).
    std::vector<const Composition::Range*> sourcesGained;
    bool seekAllSlaves = true;
    // The ranges that lost their source since the last rebuild. Their slaves still name them in `slaves`, where nobody
    // reads a slave's range before the next rebuild; that one takes the slaves off without reading the ranges, which
    // may be gone by then.
    std::unordered_set<const Composition::Range*> lostRanges;
    // The slave records whose source stream the last rebuild was held back for, still missing: the provider rebuilds
    // once the last of them is in.
    std::set<const ::Stream::Object<M, IStream>*> sourcesAwaited;
    // The slave records waiting for a thumbnail, by their range's start when queued: a thumbnail pass takes them from
    // here, so that it costs what is left to do, never a walk of every slave. The provider keeps it in step.
    std::set<std::pair<qint64, const ::Stream::Object<M, IStream>*>> previewQueue;
    // Slave records whose thumbnail could not be made: queued again when the next preview of a slave comes.
    std::set<const ::Stream::Object<M, IStream>*> previewRetries;

protected:
    // The end of the composition in ms: the `to` of its own range, 0 without one.
    long long compositionEnd() const { return composition && composition->range ? composition->range->to : 0; }
    long long compositionLength() const
    {
        return composition && composition->range ? composition->range->to - composition->range->from : 0;
    }

private:
    static Composition::Range span(long long from, long long to, int level)
    {
        Composition::Range range;
        range.from = from;
        range.to = to;
        range.level = level;
        return range;
    }
};

template <class M, class IStream, class ISmartMap, class IMappedStream>
boost::intrusive_ptr<IStream> StreamEngine<M, IStream, ISmartMap, IMappedStream>::createEmptyStream(qint64 duration)
{
    return EmptyStream::create(stream->source, duration);
}

template <class M, class IStream, class ISmartMap, class IMappedStream>
QList<Composition::Range> StreamEngine<M, IStream, ISmartMap, IMappedStream>::findHoles(int level) const
{
    QList<Composition::Range> holes;
    const long long end = compositionEnd();
    long long cursor = 0;
    for (auto it = slaves.cbegin(); it != slaves.cend(); ++it) {
        const Composition::Range* range = it.value().range;
        if (!range || range->level != level)
            continue;
        if (cursor < it.key())
            holes.append(span(cursor, it.key(), level));
        cursor = std::max(cursor, range->to);
    }
    if (cursor < end)
        holes.append(span(cursor, end, level));
    return holes;
}

template <class M, class IStream, class ISmartMap, class IMappedStream>
auto StreamEngine<M, IStream, ISmartMap, IMappedStream>::findCollisions(int level) const -> QList<Collision>
{
    QList<Collision> collisions;
    const SlaveType* previous = nullptr;
    for (auto it = slaves.cbegin(); it != slaves.cend(); ++it) {
        const Composition::Range* range = it.value().range;
        if (!range || range->level != level)
            continue;
        if (previous && previous->range->to > it.key()) {
            const boost::intrusive_ptr<IMappedStream> handle = mapped.value(previous->stream).handle;
            // A source that could not be placed ends where it starts: the span is empty and the map ignores it.
            const long long end = handle ? (handle->GetPosition() + handle->GetDuration()) / 1000 : it.key();
            collisions.append(Collision(span(it.key(), end, level), previous->range));
        }
        previous = &it.value();
    }
    return collisions;
}

} // namespace Composition
