#pragma once

#include "Types/String.h"

// The mime types under which a transition or a title preset travels as archive bytes in drag and drop. Built at program
// start by the model's archive unit, after its registrations.
namespace StaticData {

extern const Types::String transitionMimeType;
extern const Types::String overlayMimeType;

} // namespace StaticData
