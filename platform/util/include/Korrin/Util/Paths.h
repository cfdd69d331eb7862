#pragma once

#include <QString>

namespace Korrin {
namespace Util {

// The folder of the given name in the user's movies location; it may not exist yet.
QString GetKorrinLibraryPath(const QString& folderName);

// Shows the file selected in the desktop's file manager (over D-Bus), or else opens its folder through the URL
// handler of local files. False when neither worked; callers need not look.
bool ExploreSingleFile(const QString& path);

// Whether the path can name an export folder or file. False, with the reason in `reason` (when given; translated in
// the context "Korrin::Util"), for an empty or relative path, one holding a NUL character or, after cleaning, one of
// : * ? " < > | ("Unsupported symbols"), and for a component longer than the file system takes ("Name is too
// long"). On success `reason` is not touched.
bool IsThisPathValid(const QString& path, QString* reason);

// Whether a file can be created in the folder: a uniquely named temporary file is created there and removed at once.
bool CanCreateFileIn(const QString& folder);

} // namespace Util
} // namespace Korrin
