// Connection::RawObject: one relation record, an untyped list of source objects, each with the set of target objects
// it is connected to. Objects are identified by address only and never dereferenced.
//
// A record may also be a part: it names some sources only, each listed with its whole targets or not listed, and
// every other source is as in the record it is taken with. A change request that carries a part edits the sources it
// names and leaves the rest; the notification of such a change tells what came before by a part too, naming the
// sources that changed with what they held. So a change of a few sources of a large record costs what it changes.
//
// A whole record also tells how many of its sources list a target, counted when first asked and then kept in step
// with the parts it takes, so a change of a few sources of a large record is diffed without a walk of the record. The
// count is dropped by a copy, by a take of a whole record and by the edits below; a whole record whose count was asked
// is edited only through these (the framework's records are: they change by take alone once announced).
//
// A record is a member of the typed relation view that writes it; the relation synchronizer owns it in the message
// framework's sense (it applies the record's requests and announces its notifications) but never deletes it. Its
// content is never archived: archives hold its header only, and log dumps show "src2tgt".
#pragma once

#include "Connection/Targets.h"
#include "serialize/BaseCreator.h"
#include "serialize/ISerializable.h"
#include "serialize/Registrator.h"

#include <cstddef>
#include <iterator>
#include <map>
#include <set>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace Connection {

class RawObject : public Serialize::ISerializable
{
public:
    using Targets = Connection::Targets;
    using Sources = std::map<const void*, Targets>;

    static const char* NameInArchive() { return "Connection"; }

    // An empty part of `base`: it names no source yet, and edits it through listed, removeSource and removeConnection.
    static RawObject partOf(const RawObject& base);
    bool isPart() const { return base != nullptr; }

    // The targets of `source` to edit; the source becomes listed if it was not. A part names the source, starting
    // from what its base lists for it.
    Targets& listed(const void* source);
    // Erases the source with all its targets; a source that is not listed is ignored. A part names it as not listed.
    RawObject& removeSource(const void* source);
    // Erases one target of the source, which stays (or becomes) listed, also with no targets left.
    RawObject& removeConnection(const void* source, const void* target);

    // Gives this record the content of `change`, which is left with what this record held before: the whole record,
    // or, when `change` is a part, a part of this record naming the sources that changed.
    void take(RawObject& change);
    // Whether `source` is named by this part (listed or not), or listed by this whole record.
    bool names(const void* source) const { return src2tgt.count(source) || unlisted.count(source); }
    // The number of listed sources whose targets hold `target` (of a whole record).
    std::size_t sourcesListing(const void* target) const;

    std::string GetNameInArchive() const override;
    void Serialize(Serialize::ISerializer& archive) const override;
    void Deserialize(Serialize::IDeserializer& archive) override;
    void Logging(Serialize::ILogger& archive) const override;

    class Creator : public Serialize::BaseCreator
    {
    public:
        Serialize::ISerializable* CreateObject() const override;
    };
    static const Serialize::Registrator s_registrator;

    // The type of the targets, set by the typed view that writes the record; null until then.
    const std::type_info* targetType = nullptr;
    // Listing a source with no targets declares that the record takes part in that source's relations.
    Sources src2tgt;
    // The sources a part names as not listed; empty in a whole record.
    std::set<const void*> unlisted;

private:
    // The number of sources listing each target, while `counted`. A copy counts afresh when asked.
    class TargetUses
    {
    public:
        TargetUses() = default;
        TargetUses(const TargetUses&) { }
        TargetUses& operator=(const TargetUses&)
        {
            forget();
            return *this;
        }
        ~TargetUses() = default;

        std::size_t of(const void* target, const Sources& sources);
        void add(const Targets& targets, int sign);
        void forget()
        {
            counted = false;
            uses.clear();
        }

    private:
        bool counted = false;
        std::unordered_map<const void*, std::size_t> uses;
    };

    // The record a part is taken with; null for a whole record.
    const RawObject* base = nullptr;
    mutable TargetUses targetUses;
};

// Finds sources in a record's sources, one after the other. From the place of the last one a few steps reach the next
// when they come in ascending order and lie close together (a part naming much of a record), so a walk along a record
// costs no search of its tree at each source; any other order costs a search, as a lookup would.
template <class Map> class SourceCursor
{
public:
    using Iterator = decltype(std::declval<Map&>().begin());

    explicit SourceCursor(Map& sources)
        : sources(sources)
        , at(sources.begin())
    { }

    // The first entry whose source is not below `source`, or the end.
    Iterator lowerBound(const void* source)
    {
        const auto less = sources.key_comp();
        if (at != sources.begin() && !less(std::prev(at)->first, source))
            return at = sources.lower_bound(source);
        for (int step = 0; step < 4 && at != sources.end() && less(at->first, source); ++step)
            ++at;
        if (at != sources.end() && less(at->first, source))
            at = sources.lower_bound(source);
        return at;
    }
    // The entry of `source`, or the end.
    Iterator find(const void* source)
    {
        const Iterator found = lowerBound(source);
        return found != sources.end() && found->first == source ? found : sources.end();
    }

    // Erases an entry through the cursor, which stays valid.
    Iterator erase(Iterator entry) { return at = sources.erase(entry); }

private:
    Map& sources;
    Iterator at;
};

// The framework's way of giving an owned record a change's content (see Message::View).
inline void replaceContent(RawObject& owned, RawObject& change)
{
    owned.take(change);
}

} // namespace Connection
