// A timeline and its clips for driving the editing rules without the message framework: `owned` plays the
// controller's timeline (the previous state), `edit` applies a change the way the controller's change request does.
#pragma once

#include "Placement.h"

#include "logic/Timeline/Audit.h"
#include "logic/Timeline/EditRules.h"

#include "Types/Membership.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace TimelineTest {

using namespace Timeline;

class RulesFixture
{
public:
    // A clip whose source is `source` ms long (0: as long as the duration); not yet on the timeline.
    Clip* make(bool still = false, long long source = 0)
    {
        clips.push_back(std::make_unique<Clip>());
        Clip* clip = clips.back().get();
        clip->timeline = &owned;
        clip->unlimitedDuration = still;
        clip->sourceDuration = source;
        return clip;
    }

    // Puts clips straight into the owned timeline, unchecked: the starting state of a case.
    Clip* place(const Placement& p, bool still = false, long long source = 0)
    {
        Clip* clip = make(still, source);
        owned.clips[clip] = timingOf(p, source);
        return clip;
    }

    void link(const Clip* master, const Clip* slave)
    {
        owned.addLink(master, slave, owned.clips.at(slave).timestamp - owned.clips.at(master).timestamp);
    }

    // One change: the edit works on a copy, the rules complete it, the copy becomes the owned state. The clips the
    // rules say joined and left are those that did.
    void edit(const std::function<void(Object&)>& change)
    {
        Object value = owned;
        change(value);
        const EditRules::Membership membership
            = EditRules::processClipsChanges(&owned, &value, EditRules::differenceOf(owned, value));
        EXPECT_EQ(membership, Types::membershipChanges(owned.clips, value.clips));
        owned = value;
    }

    const ClipTiming& at(const Clip* clip) const { return owned.clips.at(clip); }
    bool has(const Clip* clip) const { return owned.clips.count(clip) != 0; }

    void expectSound() const
    {
        const auto problems = Audit::check(owned);
        for (const auto& line : problems)
            ADD_FAILURE() << line;
    }

    Object owned;
    std::vector<std::unique_ptr<Clip>> clips;
};

} // namespace TimelineTest
