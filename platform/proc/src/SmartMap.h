// What the video and audio smart maps share: the placements and span effects, the handles that keep them, the
// duration, the gate, seeking, the questions of which placements and which span cover a time, and the opening of a
// placement ahead of its start on a thread of its own.
#pragma once

#include "StreamGate.h"

#include "Korrin/Core/ThreadName.h"
#include "Korrin/Proc/FilterException.h"
#include "Korrin/Proc/ISmartMap.h"
#include "Korrin/Proc/SeekableStream.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace Korrin {
namespace Proc {

// Stream: the placed streams' interface; Handle: the handle interface; Effect: what a span holds; Cursor: the map's
// reading state of one placement (made by the map that reads it).
template <class Interface, class Stream, class Handle, class Effect, class Cursor>
class SmartMap : public SeekableStream<Interface, StreamGate>
{
public:
    // A placement the reading has left further behind than this lets go of its cursor, with the pictures, scaler or
    // sample converter it keeps: the frame on show when a preview that read a few frames past a cut stops is still at
    // hand.
    static constexpr avTime kCursorKeptBehind = 1000000;
    // ... and further behind than this, its stream lets go of what it holds (the decoder's codec, pictures and file,
    // the frames its filters read ahead), as a decoder left unread that long does by itself: going back a few seconds
    // finds the clips there as they were.
    static constexpr avTime kStreamKeptBehind = 10000000;

    struct Placement
    {
        unsigned long long id = 0; // also the placing order
        boost::intrusive_ptr<Stream> stream;
        avTime position = 0;
        avTime duration = 0;
        std::unique_ptr<Cursor> cursor;
        bool openedAhead = false; // an opening was started since the last seek
        bool staleOpening = false; // the cursor is to seek again once the opening is done
        bool streamHolds = false; // the stream was read since it last let go of what it holds
        // While valid, an opening reads the stream and moves the cursor on a thread of its own: neither is touched
        // elsewhere before Settle(). Declared last, so that a placement going away waits for it first.
        std::future<void> opening;

        avTime End() const { return position + duration; }
        bool Covers(avTime time) const { return position <= time && time < End(); }
    };

    struct Span
    {
        unsigned long long id = 0;
        boost::intrusive_ptr<Effect> effect;
        avTime start = 0;
        avTime end = 0;

        bool Covers(avTime time) const { return start < end && start <= time && time < end; }
    };

    boost::intrusive_ptr<Handle> AddStream(boost::intrusive_ptr<Stream> stream) override
    {
        if (!stream)
            throw std::invalid_argument("Smart map: null stream");
        const avTime duration = std::max<avTime>(0, stream->GetDuration());
        std::lock_guard<StreamGate> lock(this->m_mutex);
        auto placement = std::make_unique<Placement>();
        placement->id = ++m_lastId;
        placement->stream = std::move(stream);
        placement->duration = duration;
        const unsigned long long id = placement->id;
        m_byId.emplace(id, placement.get());
        m_placements.insert(std::move(placement));
        m_durationKnown = false;
        return new PlacementHandle(this, id);
    }

    void SetPositions(const std::vector<std::pair<Handle*, avTime>>& starts) override
    {
        std::lock_guard<StreamGate> lock(this->m_mutex);
        for (const auto& [handle, start] : starts) {
            const auto* own = dynamic_cast<const PlacementHandle*>(handle);
            if (!own || !own->Of(this))
                continue;
            const auto known = m_byId.find(own->Id());
            if (known == m_byId.end())
                continue;
            known->second->position = start;
            Invalidate(*known->second);
            m_durationKnown = false;
        }
        // The stack stays valid while the new starts keep its order; it is stacked again only when they do not.
        if (!std::is_sorted(m_placements.begin(), m_placements.end(), Below()))
            Restack();
    }

    avTime GetDuration() const override
    {
        std::lock_guard<StreamGate> lock(this->m_mutex);
        return Duration();
    }

    Core::Statistic GetStatistic() const override
    {
        std::lock_guard<StreamGate> lock(this->m_mutex);
        return Core::MakeStatistics("placements", 0, m_placements.size());
    }

    void Terminate() override
    {
        std::lock_guard<StreamGate> lock(this->m_mutex);
        this->m_terminated = true;
        for (const auto& placement : m_placements) {
            Settle(*placement);
            placement->stream->Terminate();
        }
    }

    void ReleaseInternalData() override
    {
        std::lock_guard<StreamGate> lock(this->m_mutex);
        for (const auto& placement : m_placements) {
            Settle(*placement);
            placement->streamHolds = false;
            placement->stream->ReleaseInternalData();
        }
    }

    void SetReadForwardOnly(bool on) override
    {
        std::lock_guard<StreamGate> lock(this->m_mutex);
        m_forwardOnly = on;
    }

    void Lock() override { this->m_mutex.lock(); }
    void Unlock() override { this->m_mutex.unlock(); }

protected:
    // Places an effect; every span is kept (so its handle stays meaningful) but one whose end is not after its start
    // never covers a time.
    boost::intrusive_ptr<IMappedEffect> PlaceSpan(boost::intrusive_ptr<Effect> effect, avTime start, avTime end)
    {
        std::lock_guard<StreamGate> lock(this->m_mutex);
        m_spans.push_back(Span { ++m_lastId, std::move(effect), start, end });
        return new SpanHandle(this, m_spans.back().id);
    }

    // The latest end of a placement, found again only after the stack changed: a rebuild and each read ask for it,
    // and a walk along thousands of placements at every question was a large part of a rebuild after an edit.
    avTime Duration() const
    {
        if (!m_durationKnown) {
            m_duration = 0;
            for (const auto& placement : m_placements)
                m_duration = std::max(m_duration, placement->End());
            m_durationKnown = true;
        }
        return m_duration;
    }

    // The placements covering the time, bottom first: the one that starts later lies above, of equal starts the one
    // placed later.
    std::vector<Placement*> Covering(avTime time) const
    {
        std::vector<Placement*> covering;
        for (const auto& placement : m_placements)
            if (placement->Covers(time))
                covering.push_back(placement.get());
        return covering;
    }

    // The span covering the time that was placed last, or null.
    const Span* SpanAt(avTime time) const
    {
        for (auto span = m_spans.rbegin(); span != m_spans.rend(); ++span)
            if (span->Covers(time))
                return &*span;
        return nullptr;
    }

    // The first time after `time` at which a placement or a span begins or ends (the duration when none does).
    avTime NextChange(avTime time) const
    {
        avTime next = std::numeric_limits<avTime>::max();
        const auto consider = [&](avTime edge) {
            if (edge > time)
                next = std::min(next, edge);
        };
        for (const auto& placement : m_placements) {
            consider(placement->position);
            consider(placement->End());
        }
        for (const Span& span : m_spans)
            if (span.start < span.end) {
                consider(span.start);
                consider(span.end);
            }
        return std::min(next, std::max(time, Duration()));
    }

    // Leaves every placement's cursor to seek again at its next read; an opening under way is not waited for, its
    // cursor seeks again once it is settled. The placements may be opened ahead again.
    void InvalidateCursors()
    {
        for (const auto& placement : m_placements) {
            Invalidate(*placement);
            placement->openedAhead = false;
        }
    }

    // The placement's stream is read from here on (by the map's cursor or an opening): it holds what a read leaves.
    static void Reading(Placement& placement) { placement.streamHolds = true; }

    // A read at `time` lets go of what the placements the reading has passed hold, so that an export or a preview
    // through a project of many clips keeps the pictures of the clips about the time it reads, not of every clip it
    // read. A placement read again makes a new cursor, which seeks its stream, and the stream opens again what it let
    // go of. A map read forward only never reads a placement again once the reading has passed its end: both go then.
    void LetGoBehind(avTime time)
    {
        for (const auto& placement : m_placements) {
            const avTime behind = time - placement->End();
            const bool cursorGoes = m_forwardOnly ? behind >= 0 : behind > kCursorKeptBehind;
            const bool streamGoes = m_forwardOnly ? behind >= 0 : behind > kStreamKeptBehind;
            if (!cursorGoes || (!placement->cursor && !placement->streamHolds))
                continue;
            Settle(*placement);
            placement->cursor.reset();
            if (streamGoes && placement->streamHolds) {
                placement->streamHolds = false;
                placement->stream->ReleaseInternalData();
            }
        }
    }

    // Waits for the placement's opening, if one was started. What it threw is dropped: the cursor seeks again at the
    // next read, which meets the failure itself.
    static void Settle(Placement& placement)
    {
        if (!placement.opening.valid())
            return;
        try {
            placement.opening.get();
        } catch (...) {
            placement.staleOpening = true;
        }
        if (placement.staleOpening && placement.cursor)
            placement.cursor->Invalidate();
        placement.staleOpening = false;
    }

    // Opens ahead every placement that starts after `time` and no later than `time + ahead`, has not been opened
    // ahead since the last seek and `opens`, so that a stream slow to give its first frame (a decoder to open, a
    // pipeline to fill) has it at hand when the reading reaches it. `job(placement)`, called here, returns what is to
    // run on a thread of its own, which may use the placement's stream and cursor only.
    template <class Opens, class Job> void OpenAhead(avTime time, avTime ahead, Opens opens, Job job)
    {
        for (const auto& placement : m_placements) {
            if (placement->position <= time || placement->position > time + ahead)
                continue;
            if (placement->opening.valid()) {
                if (placement->opening.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                    continue;
                Settle(*placement);
            }
            if (placement->openedAhead)
                continue;
            placement->openedAhead = true; // asked once per seek, also when it does not open
            if (!opens(*placement))
                continue;
            placement->opening = std::async(std::launch::async, [run = job(*placement)] {
                Core::NameThisThread("open-ahead");
                run();
            });
        }
    }

    // Runs one composing step of a read. Whatever fails in it leaves the cursors to seek again and reaches the
    // reader as a FilterException.
    template <class Step> auto Composing(Step step) -> decltype(step())
    {
        try {
            return step();
        } catch (const FilterException&) {
            InvalidateCursors();
            throw;
        } catch (const std::bad_alloc&) {
            InvalidateCursors();
            KORRIN_THROW_FILTER("Out of memory", ERROR_OUT_OF_MEMORY);
        } catch (const std::exception& error) {
            InvalidateCursors();
            KORRIN_THROW_FILTER(std::string("A placed stream or effect failed: ") + error.what(), ERROR_OTHER);
        }
    }

    // The placement placed first, or null.
    const Placement* FirstPlaced() const
    {
        const Placement* first = nullptr;
        for (const auto& placement : m_placements)
            if (!first || placement->id < first->id)
                first = placement.get();
        return first;
    }

    // The stacking order: by start, then by placing order; a placement's address is looked up in the stack by both.
    struct Below
    {
        using is_transparent = void;
        static bool Less(const Placement& a, const Placement& b)
        {
            return a.position != b.position ? a.position < b.position : a.id < b.id;
        }
        bool operator()(const std::unique_ptr<Placement>& a, const std::unique_ptr<Placement>& b) const
        {
            return Less(*a, *b);
        }
        bool operator()(const std::unique_ptr<Placement>& a, const Placement* b) const { return Less(*a, *b); }
        bool operator()(const Placement* a, const std::unique_ptr<Placement>& b) const { return Less(*a, *b); }
    };

    // In stacking order, bottom first. A tree: a rebuild of a composed stream lets go of every placement, then places
    // and moves a new one for each clip, and in an array each of them shifted the placements above it.
    std::set<std::unique_ptr<Placement>, Below> m_placements;
    std::vector<Span> m_spans; // in placing order

private:
    class PlacementHandle final : public RefCountedObject<Handle>
    {
    public:
        PlacementHandle(SmartMap* map, unsigned long long id)
            : m_map(map)
            , m_id(id)
        { }
        void SetPosition(avTime start) override { m_map->Move(m_id, start); }
        bool Of(const SmartMap* map) const { return m_map == map; }
        unsigned long long Id() const { return m_id; }
        avTime GetPosition() const override { return m_map->Find(m_id, &Placement::position); }
        avTime GetDuration() const override { return m_map->Find(m_id, &Placement::duration); }

    private:
        ~PlacementHandle() override { m_map->RemovePlacement(m_id); }

        const boost::intrusive_ptr<SmartMap> m_map;
        const unsigned long long m_id;
    };

    class SpanHandle final : public RefCountedObject<IMappedEffect>
    {
    public:
        SpanHandle(SmartMap* map, unsigned long long id)
            : m_map(map)
            , m_id(id)
        { }

    private:
        ~SpanHandle() override { m_map->RemoveSpan(m_id); }

        const boost::intrusive_ptr<SmartMap> m_map;
        const unsigned long long m_id;
    };

    // Takes the placement `id` out of the stack, found by its id, then by its start and id: a walk of the stack for
    // each placement a rebuild lets go of or moves cost time growing with the square of the placements. Empty when it
    // is not there.
    typename decltype(m_placements)::node_type Unstack(unsigned long long id)
    {
        const auto known = m_byId.find(id);
        if (known == m_byId.end())
            return {};
        const auto at = m_placements.find(known->second);
        return at == m_placements.end() ? typename decltype(m_placements)::node_type() : m_placements.extract(at);
    }

    void Move(unsigned long long id, avTime start)
    {
        std::lock_guard<StreamGate> lock(this->m_mutex);
        auto placement = Unstack(id);
        if (placement.empty())
            return;
        placement.value()->position = start;
        Invalidate(*placement.value());
        m_placements.insert(std::move(placement));
        m_durationKnown = false;
    }

    // Stacks every placement again by its start, after starts were given in place out of the stack's order: the
    // placements are taken off by their place, which asks no order, and put back in order, each after the last.
    void Restack()
    {
        std::vector<typename decltype(m_placements)::node_type> nodes;
        nodes.reserve(m_placements.size());
        while (!m_placements.empty())
            nodes.push_back(m_placements.extract(m_placements.begin()));
        std::sort(nodes.begin(), nodes.end(),
            [](const auto& a, const auto& b) { return Below::Less(*a.value(), *b.value()); });
        for (auto& node : nodes)
            m_placements.insert(m_placements.end(), std::move(node));
    }

    avTime Find(unsigned long long id, avTime Placement::*field) const
    {
        std::lock_guard<StreamGate> lock(this->m_mutex);
        const auto known = m_byId.find(id);
        return known == m_byId.end() ? 0 : (*known->second).*field;
    }

    // Waits, like every operation, while another thread holds the map locked.
    void RemovePlacement(unsigned long long id)
    {
        typename decltype(m_placements)::node_type removed; // its stream goes after the gate is given back
        {
            std::lock_guard<StreamGate> lock(this->m_mutex);
            removed = Unstack(id);
            m_byId.erase(id);
            m_durationKnown = false;
        }
    }

    void RemoveSpan(unsigned long long id)
    {
        boost::intrusive_ptr<Effect> removed;
        {
            std::lock_guard<StreamGate> lock(this->m_mutex);
            const auto found
                = std::find_if(m_spans.begin(), m_spans.end(), [id](const Span& span) { return span.id == id; });
            if (found != m_spans.end()) {
                removed = found->effect;
                m_spans.erase(found);
            }
        }
    }

    static void Invalidate(Placement& placement)
    {
        if (placement.opening.valid())
            placement.staleOpening = true;
        else if (placement.cursor)
            placement.cursor->Invalidate();
    }

    std::unordered_map<unsigned long long, Placement*> m_byId; // every placement in the stack
    // Duration()'s answer while m_durationKnown; every change of a placement's start or of the stack forgets it.
    mutable avTime m_duration = 0;
    mutable bool m_durationKnown = true;
    unsigned long long m_lastId = 0;
    bool m_forwardOnly = false;
};

} // namespace Proc
} // namespace Korrin
