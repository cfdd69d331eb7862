// Timeline::Audit: the invariants that every timeline owned by the timeline controller holds after each announced
// change. Tests run it after every edit, undo and redo; the random walks reuse it.
#pragma once

#include "Timeline/Object.h"

#include <string>
#include <vector>

namespace Timeline {

class Audit
{
public:
    // One line per broken invariant; empty when the timeline is sound.
    static std::vector<std::string> check(const Object& timeline);
};

} // namespace Timeline
