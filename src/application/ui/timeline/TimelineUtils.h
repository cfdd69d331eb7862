// What a file drag onto the timeline holds: whether it names anything the timeline can take, and the media files it
// brings, dropped folders expanded. Patterns are "*." followed by an extension, as the main window passes them.
#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace TimelineUtils {

// True when the data carries a URL of a local folder or of a file whose lower-cased suffix makes one of the patterns
// (compared exactly). Neither the folder's content nor the file's existence is looked at.
bool isMimeDataContainsSupportedFile(const QMimeData* mimeData, const QStringList& patterns);

// The matching files under the folder (patterns without regard to case; an empty list lets every name pass): its own
// files first, then depth first each subfolder's. Hidden entries and symbolic links are skipped; a folder reached a
// second time in one scan (through a bind mount) is not entered again.
QStringList parseDirectory(const QString& directory, const QStringList& patterns);

// The absolute paths a drop of the data adds, URL by URL: the path itself when its lower-cased suffix makes one of
// the patterns, then, when it names a folder, the folder's matching files. A file dropped together with the folder
// that holds it comes twice.
QStringList droppedFiles(const QMimeData* mimeData, const QStringList& patterns);

} // namespace TimelineUtils
