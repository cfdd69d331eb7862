#pragma once

namespace Korrin {
namespace App {

// Turns on Qt's high-DPI scaling; must run before the application object exists.
void HighDpiFix();

} // namespace App
} // namespace Korrin
