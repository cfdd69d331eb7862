// The common shape of the transition records (ids 1 to 25 and 32 to 38 of a project's transitions).
//
// A record is a plain value that the program fills through its setters (or, where a record has no setter for a value,
// through its public member) and hands to the transition effect, which copies it. Each record names itself by its
// CLASS_ID, "transition.<kind>". The enumerations nested in each record name the values the renderers understand;
// every enumeration has a fixed 32-bit underlying type, so a value outside the named ones is kept as it is and is
// rendered as the enumeration's first named value. A new record holds the values of the first stock transition of its
// kind.
#pragma once

#include "Korrin/Proc/Settings.h"

#include <string>

namespace Korrin {
namespace Proc {

template <class Record> class TransitionSettings : public Settings
{
public:
    std::string GetClassId() const override { return Record::CLASS_ID; }
};

} // namespace Proc
} // namespace Korrin
