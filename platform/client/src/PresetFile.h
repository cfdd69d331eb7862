// Reading the JSON files of the preset catalogue.
#pragma once

#include "Korrin/Core/Property.h"
#include "Korrin/ioPath.h"

#include <string>

namespace Korrin {
namespace ClientAPI {

// Reads the file as a JSON object into `root`. False, with one ERROR naming `what` and the file, when it is missing,
// unreadable or not a JSON object.
bool ReadPresetFile(const Korrin::ioPath& file, const std::string& what, Core::Property& root);

} // namespace ClientAPI
} // namespace Korrin
