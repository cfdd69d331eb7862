#pragma once

#include <set>

namespace Selection {

// The state of one selection view: every object it lists is selectable, and either selected or not.
template <class T> struct Object
{
    std::set<const T*> selected; // selectables connected to the view's group
    std::set<const T*> unselected; // selectables not connected to it
    std::set<const T*> selectables; // the union of the two sets above, which never share an object
};

} // namespace Selection
