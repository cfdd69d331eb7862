/*
 * Edits, merges and counts the sources and targets of a relation record. On a part, listed and
 * removeSource gather whole target sets in src2tgt and removals in unlisted, and keep a source out
 * of one when they put it in the other. When take merges such a part, it leaves the inverse part
 * in its argument, so taking that in turn restores the former content. The target count is built
 * by the first sourcesListing, adjusted by a merge and dropped by the edits.
 */
#include "Connection/RawObject.h"

#include <iterator>
#include <utility>

namespace Serialize::details {

// A record's targets are logged as a set's items are.
template <> struct IsContainer<Connection::Targets> : std::true_type
{
};

} // namespace Serialize::details

namespace Connection {

const Serialize::Registrator RawObject::s_registrator { RawObject::NameInArchive(), new RawObject::Creator };

template <class Archive>
std::enable_if_t<Serialize::details::isWriter<Archive>, Archive&> operator&(Archive& archive, const Targets& targets)
{
    Serialize::details::writeItems(archive, targets);
    return archive;
}

RawObject RawObject::partOf(const RawObject& base)
{
    RawObject part;
    part.targetType = base.targetType;
    part.base = &base;
    return part;
}

RawObject::Targets& RawObject::listed(const void* source)
{
    // The caller may edit the targets through the returned reference, which the count would not
    // notice, so it is dropped beforehand.
    targetUses.forget();
    // Sources listed in ascending order, as a walk lists them, go at the end without a search.
    auto at = src2tgt.end();
    if (!src2tgt.empty() && !src2tgt.key_comp()(std::prev(at)->first, source))
        at = src2tgt.lower_bound(source);
    if (at != src2tgt.end() && at->first == source)
        return at->second;
    if (!base)
        return src2tgt.emplace_hint(at, source, Targets())->second;
    // A source removed from this part earlier is named as listed again, and starts from the base's
    // targets, not from none.
    unlisted.erase(source);
    const auto before = base->src2tgt.find(source);
    return src2tgt.emplace_hint(at, source, before == base->src2tgt.end() ? Targets() : before->second)->second;
}

RawObject& RawObject::removeSource(const void* source)
{
    targetUses.forget();
    src2tgt.erase(source);
    // Named even when the base does not list it; take skips such a source.
    if (base)
        unlisted.emplace_hint(unlisted.end(), source); // at once where sources come in ascending order
    return *this;
}

RawObject& RawObject::removeConnection(const void* source, const void* target)
{
    // If a part's base lists A and B for the source, erasing A leaves the part naming it with B
    // alone: the full set that take puts in place.
    listed(source).erase(target);
    return *this;
}

void RawObject::take(RawObject& change)
{
    if (!change.base) {
        using std::swap;
        swap(*this, change);
        return;
    }
    // Both the change and what came before are walked and built in ascending order: each insertion goes at its hint.
    RawObject before = partOf(*this);
    SourceCursor<Sources> inThis(src2tgt);
    for (auto& [source, targets] : change.src2tgt) {
        const auto found = inThis.lowerBound(source);
        if (found == src2tgt.end() || found->first != source) {
            before.unlisted.emplace_hint(before.unlisted.end(), source);
            // Counted before the move below, which may leave `targets` empty.
            targetUses.add(targets, 1);
            src2tgt.emplace_hint(found, source, std::move(targets));
        } else if (found->second != targets) {
            // Sources whose targets are equal never get here, so `before` names only real changes.
            targetUses.add(found->second, -1);
            targetUses.add(targets, 1);
            before.src2tgt.emplace_hint(before.src2tgt.end(), source, std::exchange(found->second, std::move(targets)));
        }
    }
    // A second walk from the start, since the unlisted sources have an ascending order of their
    // own.
    SourceCursor<Sources> dropping(src2tgt);
    for (const void* source : change.unlisted) {
        const auto found = dropping.find(source);
        if (found == src2tgt.end())
            continue;
        targetUses.add(found->second, -1);
        before.src2tgt.emplace_hint(before.src2tgt.end(), source, std::move(found->second));
        dropping.erase(found);
    }
    change = std::move(before);
}

std::size_t RawObject::sourcesListing(const void* target) const
{
    return targetUses.of(target, src2tgt);
}

std::size_t RawObject::TargetUses::of(const void* target, const Sources& sources)
{
    if (!counted) {
        // Set before the loop, because add does nothing while `counted` is false. Sources listing
        // {T} and {T, U} then give 2 for T and 1 for U.
        counted = true;
        for (const auto& entry : sources)
            add(entry.second, 1);
    }
    const auto found = uses.find(target);
    return found == uses.end() ? 0 : found->second;
}

void RawObject::TargetUses::add(const Targets& targets, int sign)
{
    if (!counted)
        return;
    for (const void* target : targets) {
        if (sign > 0) {
            ++uses[target];
            continue;
        }
        const auto found = uses.find(target);
        // Dropping a count that reaches zero keeps only targets still in use.
        if (found != uses.end() && --found->second == 0)
            uses.erase(found);
    }
}

std::string RawObject::GetNameInArchive() const
{
    return NameInArchive();
}

void RawObject::Serialize(Serialize::ISerializer& archive) const
{
    const Serialize::BodyStart start { NameInArchive(), &GetObjectId() };
    archive.formatter().write(start);
    archive.formatter().write(Serialize::BodyEnd { &start });
}

void RawObject::Deserialize(Serialize::IDeserializer& archive)
{
    // Reads the same start and end that Serialize writes, so the two must change together; the
    // sources stay as they were.
    const Serialize::BodyStart start { NameInArchive(), &GetObjectId() };
    archive.parser().read(start);
    archive.parser().read(Serialize::BodyEnd { &start });
}

void RawObject::Logging(Serialize::ILogger& archive) const
{
    const Serialize::BodyStart start { NameInArchive(), &GetObjectId() };
    archive.formatter().write(start);
    archive.formatter().write(Serialize::Name { "src2tgt", &src2tgt });
    (archive) & src2tgt;
    archive.formatter().write(Serialize::BodyEnd { &start });
}

Serialize::ISerializable* RawObject::Creator::CreateObject() const
{
    return new RawObject;
}

} // namespace Connection
