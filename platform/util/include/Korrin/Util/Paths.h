#pragma once

#include <QString>

namespace Korrin {
namespace Util {

// The folder of the given name in the user's movies location; it may not exist yet.
QString GetKorrinLibraryPath(const QString& folderName);

// Shows the file selected in the desktop's file manager (over D-Bus), or else opens its folder through the URL
// handler of local files. False when neither worked; callers need not look.
bool ExploreSingleFile(const QString& path);

} // namespace Util
} // namespace Korrin
