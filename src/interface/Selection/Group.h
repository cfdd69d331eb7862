#pragma once

namespace Selection {

// A selection group: a tag object that selected objects are connected to; groups differ by address only.
class Group
{
};

} // namespace Selection
