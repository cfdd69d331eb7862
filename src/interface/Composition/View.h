#pragma once

#include "Composition/ViewBases.h"
#include "Media/View.h"
#include "Types/Membership.h"
#include "Types/SortedBlock.h"

#include <map>
#include <type_traits>
#include <unordered_map>

namespace Composition {

// Follows compositions together with their markers, ranges and formats: every member of a composition the view knows
// is observed while it belongs to it (unless the view owns it), except that of the ranges only the principal one is,
// unless the view is made to follow them all. Changes of a composition's principal marker, range or output format, or
// of what it points at, are reported through markerChanged(composition), rangeChanged(composition),
// videoChanged(composition) and audioChanged(composition).
class View : protected CompositionView,
             protected MarkerView,
             protected RangeView,
             protected Media::View<Media::Video>,
             protected Media::View<Media::Audio>
{
protected:
    // The ranges of a composition that the view observes. A timeline's composition lists a range per clip, and an
    // edit near its start moves thousands of them: each move reaches every view that observes the range.
    enum class Ranges {
        Principal, // the principal range alone, while the composition lists it
        All // every range the composition lists
    };

    explicit View(Ranges followed = Ranges::Principal)
        : followedRanges(followed)
    { }

    using CompositionView::changed;
    using MarkerView::changed;
    using RangeView::changed;
    using Media::View<Media::Video>::changed;
    using Media::View<Media::Audio>::changed;
    using MarkerView::markerChanged;
    using RangeView::rangeChanged;
    using Media::View<Media::Video>::videoChanged;
    using Media::View<Media::Audio>::audioChanged;

    // A change of a known composition, and its start and end of being known (from or to a default composition).
    void changed(
        const Composition::Object* composition, const Composition::Object* old, const Composition::Object* now) override
    {
        if (old->marker != now->marker)
            markerChanged(composition);
        if (old->range != now->range)
            rangeChanged(composition);
        if (old->video != now->video)
            videoChanged(composition);
        if (old->audio != now->audio)
            audioChanged(composition);
        follow(composition, old->markers, now->markers, markerCompositions, static_cast<MarkerView&>(*this));
        if (followedRanges == Ranges::All)
            follow(composition, old->ranges, now->ranges, rangeCompositions, static_cast<RangeView&>(*this));
        else
            follow(composition, principalRange(*old), principalRange(*now), rangeCompositions,
                static_cast<RangeView&>(*this));
        follow(
            composition, old->videos, now->videos, videoCompositions, static_cast<Media::View<Media::Video>&>(*this));
        follow(
            composition, old->audios, now->audios, audioCompositions, static_cast<Media::View<Media::Audio>&>(*this));
    }

    void changed(const Composition::Marker* marker, const Composition::Marker*, const Composition::Marker*) override
    {
        if (const Composition::Object* composition = principalOf(markerCompositions, marker, &Object::marker))
            markerChanged(composition);
    }
    void changed(const Composition::Range* range, const Composition::Range*, const Composition::Range*) override
    {
        if (const Composition::Object* composition = principalOf(rangeCompositions, range, &Object::range))
            rangeChanged(composition);
    }
    void changed(const Media::Video* video, const Media::Video*, const Media::Video*) override
    {
        if (const Composition::Object* composition = principalOf(videoCompositions, video, &Object::video))
            videoChanged(composition);
    }
    void changed(const Media::Audio* audio, const Media::Audio*, const Media::Audio*) override
    {
        if (const Composition::Object* composition = principalOf(audioCompositions, audio, &Object::audio))
            audioChanged(composition);
    }

    // The composition that lists a member the view follows; null for a member it does not follow.
    const Composition::Object* compositionOf(const Composition::Marker* marker) const
    {
        return lookUp(markerCompositions, marker);
    }
    const Composition::Object* compositionOf(const Composition::Range* range) const
    {
        return lookUp(rangeCompositions, range);
    }
    const Composition::Object* compositionOf(const Media::Video* video) const
    {
        return lookUp(videoCompositions, video);
    }
    const Composition::Object* compositionOf(const Media::Audio* audio) const
    {
        return lookUp(audioCompositions, audio);
    }

    virtual void markerChanged(const Composition::Object*) { markerChanged(); }
    virtual void rangeChanged(const Composition::Object*) { rangeChanged(); }
    virtual void videoChanged(const Composition::Object*) { videoChanged(); }
    virtual void audioChanged(const Composition::Object*) { audioChanged(); }
    // One function answers both the member's and the composition's object-less hook.
    void markerChanged() override { }
    void rangeChanged() override { }
    void videoChanged() override { }
    void audioChanged() override { }

private:
    // The composition's principal range as a set of followed ranges: empty when the composition does not list it.
    static Types::SortedBlock<const Composition::Range*> principalRange(const Composition::Object& composition)
    {
        if (!composition.range || composition.ranges.count(composition.range) == 0)
            return {};
        return { composition.range };
    }

    // Looked up for every change of every member the view follows, thousands for an edit of a large timeline: hashed,
    // not searched.
    template <class Member> using Compositions = std::unordered_map<const Member*, const Composition::Object*>;

    template <class Member>
    static const Composition::Object* lookUp(const Compositions<Member>& compositions, const Member* member)
    {
        const auto found = compositions.find(member);
        return found == compositions.end() ? nullptr : found->second;
    }

    // The composition whose principal member `member` is.
    template <class Member>
    static const Composition::Object* principalOf(
        const Compositions<Member>& compositions, const Member* member, const Member* Composition::Object::*principal)
    {
        const Composition::Object* composition = lookUp(compositions, member);
        return composition && composition->*principal == member ? composition : nullptr;
    }

    template <class Members, class Part>
    static void follow(const Composition::Object* composition, const Members& old, const Members& now,
        Compositions<std::remove_const_t<std::remove_pointer_t<typename Members::value_type>>>& compositions,
        Part& part)
    {
        using Member = std::remove_const_t<std::remove_pointer_t<typename Members::value_type>>;
        Message::View<Member>& view = part;
        for (const auto& [member, count] : Types::membershipChanges(old, now)) {
            if (!member)
                continue;
            if (count > 0) {
                compositions[member] = composition;
                if (!view.isObserved(member))
                    view.observe(member);
            } else if (count < 0) {
                if (!view.isOwned(member))
                    view.forget(member);
                compositions.erase(member);
            }
        }
    }

    const Ranges followedRanges;
    Compositions<Composition::Marker> markerCompositions;
    Compositions<Composition::Range> rangeCompositions;
    Compositions<Media::Video> videoCompositions;
    Compositions<Media::Audio> audioCompositions;
};

} // namespace Composition
