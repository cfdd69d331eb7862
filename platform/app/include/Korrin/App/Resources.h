#pragma once

#include "Korrin/ioPath.h"

namespace Korrin {
namespace App {

// The installation's data folder: it holds "resources/" (customization, locales, themes, samples) and the preset
// files. SPLICERLY_RESOURCES overrides it (tests); an installed program finds <prefix>/share/splicerly next to its
// bin folder; a program run from the build tree uses its own folder, where the build copies the resources.
Korrin::ioPath GetPathToResources();

} // namespace App
} // namespace Korrin
