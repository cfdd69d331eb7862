#pragma once

#include "Transition/Object.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Transition {

// One stock transition: its name and description keys (Presets.h), the keys of its categories in order, and how its
// object is made and given its parameter values.
struct CatalogueEntry
{
    const std::string& name;
    const std::string& description;
    std::deque<std::string> categories;
    std::function<std::unique_ptr<Object>()> create; // a new object of the entry's kind
    std::function<void(Object&)> assign; // the entry's parameter values, on an object that create made
};

// The category keys of the stock transitions, in display order.
const std::deque<std::string>& catalogueCategories();

// The stock transitions, in registration order.
const std::vector<CatalogueEntry>& catalogue();

} // namespace Transition
