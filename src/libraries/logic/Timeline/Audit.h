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
    // The composition against its timeline: the whole range [0, length) at level 0, one range per clip that is not
    // broken with the clip's span and track as level, and blank ranges exactly under titles on the video track and
    // under the last video clip's closing transition (with silence under its own audio).
    static std::vector<std::string> checkComposition(const Object& timeline, const Composition::Object& composition);
};

} // namespace Timeline
