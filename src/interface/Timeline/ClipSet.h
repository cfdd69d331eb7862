#pragma once

#include <set>

namespace Timeline {

class Clip;

// A set of clips, ordered by address: the first clip of such a set is the one with the lowest address.
using ClipSet = std::set<const Clip*>;

} // namespace Timeline
