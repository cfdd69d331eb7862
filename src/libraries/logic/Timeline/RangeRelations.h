// Timeline::Controller::RangeRelations: the relations of every clip range of the controller, one record per kind:
// range -> video source, audio source, title preset, transition, and the thumbnail relation range -> picture.
//
// Owns: the five relation views and their records, which list the ranges of the clip engines (the engines own the
// ranges and the sources). A clip engine connects and disconnects its range through them; each edit is a part naming
// that range alone, so a change of one clip costs what it changes, whatever the number of clips.
// Sends: connection changes of the five records. Outside a batch, each edit is one change (two for a source whose
// fields changed: the range's connection to it is removed and added again, and for a range that leaves a relation: its
// connections end while it is listed, then it is unlisted). Within a batch (the controller taking or letting go of
// many clips in one change, a change of the timeline that moves many), the edits of every range are gathered and each
// record changes at most twice when the outermost batch ends: first the connections that end or are signalled
// again, then the ranges listed, unlisted and connected anew. A range edited twice in one batch has what was gathered
// sent first, so every edit keeps its effect.
// Answers: a thumbnail connected to a listed range goes to the clip engine of the range (a hashed lookup).
// Thread: GUI only. Invariant: a range whose engine let go of it (retired) is listed by no record once the batch of
// its retirement is over, and that is before the range is deleted.
#pragma once

#include "logic/Timeline/Controller.h"
#include "logic/Timeline/Relation.h"

#include "Composition/Range.h"
#include "Media/Source.h"
#include "Overlay/Preset.h"
#include "Transition/Object.h"
#include "Types/Image.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace Timeline {

class Controller::RangeRelations
{
public:
    using Range = Composition::Range;
    using Video = Media::Source<Media::Video>;
    using Audio = Media::Source<Media::Audio>;

    explicit RangeRelations(const std::string& agent);
    ~RangeRelations();
    RangeRelations(const RangeRelations&) = delete;
    RangeRelations& operator=(const RangeRelations&) = delete;

    // Gathers the edits made while it lives (nested batches: while the outermost lives).
    class Batch
    {
    public:
        explicit Batch(RangeRelations& relations)
            : relations(relations)
        {
            ++relations.batches;
        }
        ~Batch()
        {
            if (--relations.batches == 0)
                relations.flush();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        RangeRelations& relations;
    };

    // Connects the range to `target` (null: nothing), signalling it again when it is connected already.
    void connect(const Range* range, const Video* target) { connect(video, range, target); }
    void connect(const Range* range, const Audio* target) { connect(audio, range, target); }
    void connect(const Range* range, const Overlay::Preset* target) { connect(overlay, range, target); }
    void connect(const Range* range, const Transition::Object* target) { connect(transition, range, target); }
    // Ends the range's connections in one relation, then unlists it there.
    void disconnectOverlay(const Range* range) { disconnect(overlay, range); }
    void disconnectTransition(const Range* range) { disconnect(transition, range); }
    // Lists the range in the thumbnail relation: the thumbnail made for it later goes to `engine`.
    void listThumbnails(const Range* range, ClipEngine* engine);
    // The range leaves every relation, its engine hears of no thumbnail more.
    void release(const Range* range);

    // Sends what was gathered now, also within a batch (which goes on gathering).
    void send() { flush(); }

    // How many changes of the five records were sent (tests and benchmarks compare).
    unsigned long long changesSent() const { return sent; }

private:
    template <class B> class Shared : public Relation<Range, B>
    {
    public:
        using Chain = typename Relation<Range, B>::Chain;

        explicit Shared(const std::string& name)
            : Message::Details::Agent(name, false)
            , Relation<Range, B>(name)
        { }

        // The part of the first change (the ends of connections) and of the second, opened on first use.
        Connection::RawObject& ending() { return open(first); }
        Connection::RawObject& gathered() { return open(second); }
        bool names(const Range* range) const
        {
            return (first && first->value->names(range)) || (second && second->value->names(range));
        }
        // Whether the record lists the range with `target` (null: with any target), as last announced.
        bool holds(const Range* range, const B* target = nullptr) const
        {
            const auto& connections = this->relation().src2tgt;
            const auto found = connections.find(range);
            return found != connections.end() && (!target || found->second.count(target) != 0);
        }
        bool lists(const Range* range) const { return this->relation().sources.count(range) != 0; }
        // Sends what was gathered: the first change, then the second; returns the number of changes sent. A hook
        // that runs meanwhile finds no chain open and opens its own.
        unsigned send()
        {
            const unsigned ends = commit(first);
            return ends + commit(second);
        }

    private:
        Connection::RawObject& open(std::optional<Chain>& chain)
        {
            if (!chain)
                chain.emplace(this->changePart());
            return *chain->value;
        }
        static unsigned commit(std::optional<Chain>& chain)
        {
            if (!chain)
                return 0;
            const Chain sending(std::move(*chain));
            chain.reset();
            return 1;
        }

        std::optional<Chain> first;
        std::optional<Chain> second;
    };

    class Thumbnails : public Shared<Types::Image>
    {
    public:
        Thumbnails(const std::string& name, RangeRelations& relations)
            : Message::Details::Agent(name, false)
            , Shared(name)
            , relations(relations)
        { }

    protected:
        void connectionAdded(const Range* range, const Types::Image* image) override;

    private:
        RangeRelations& relations;
    };

    template <class B> void connect(Shared<B>& relation, const Range* range, const B* target);
    template <class B> void disconnect(Shared<B>& relation, const Range* range);
    // Sends a relation's gathered edits before one that touches a range they name, and after every edit outside a
    // batch.
    template <class B> void settle(Shared<B>& relation, const Range* range)
    {
        if (relation.names(range))
            sent += relation.send();
    }
    template <class B> void done(Shared<B>& relation)
    {
        if (batches == 0)
            sent += relation.send();
    }
    void flush();

    // Sent in this order at the end of a batch: a video range is listed for its thumbnail before its source is known.
    Thumbnails thumbnails;
    Shared<Video> video;
    Shared<Audio> audio;
    Shared<Overlay::Preset> overlay;
    Shared<Transition::Object> transition;
    std::unordered_map<const Range*, ClipEngine*> engines;
    int batches = 0;
    unsigned long long sent = 0;
};

template <class B> void Controller::RangeRelations::connect(Shared<B>& relation, const Range* range, const B* target)
{
    if (!target)
        return;
    settle(relation, range);
    if (relation.holds(range, target))
        relation.ending().removeConnection(range, target);
    relation.gathered().listed(range).insert(target);
    done(relation);
}

template <class B> void Controller::RangeRelations::disconnect(Shared<B>& relation, const Range* range)
{
    settle(relation, range);
    if (relation.holds(range))
        relation.ending().listed(range).clear();
    if (relation.lists(range))
        relation.gathered().removeSource(range);
    done(relation);
}

} // namespace Timeline
