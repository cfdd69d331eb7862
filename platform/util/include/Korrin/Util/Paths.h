#pragma once

#include <QString>

namespace Korrin {
namespace Util {

// The folder of the given name in the user's movies location; it may not exist yet.
QString GetKorrinLibraryPath(const QString& folderName);

} // namespace Util
} // namespace Korrin
