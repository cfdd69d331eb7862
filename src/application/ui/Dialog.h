#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace Media {
class File;
} // namespace Media

// The modal message boxes the user interface asks its questions and reports its failures with, a notice that leaves
// the work going on, and the media file information window. Each builds its box with the application's active window as
// parent (none when no window of the application is active), runs it in a nested modal loop and returns a plain value.
// Texts are translated in the context "QObject". Outside text (paths, file names) is shown as it stands, never as
// markup. GUI thread only.
namespace Dialog {

// "Save project": Save, Don't save or Cancel. `save` tells whether Save was chosen; false means Cancel (or Escape).
bool alertModifiedProject(bool& save);
// "File exists": true only for Yes.
bool alertOverwrite(const QString& path);
// "Recover editing session": true only for Yes, the default button.
bool alertRestoreSession();
// "Can't open the file": 2 Browse, 1 Skip, 0 Abort; 1 when the box ends without a click.
int alertMissingFile(const QString& fileName, const QString& location);
// "Can't open files": with the offer, true only for Remove (Keep, the escape, gives false); without it, only Ok. The
// lines of `files`, each a file and why it can't be used, are listed under the text as they stand, the first ten of
// them and then how many more.
bool showHasFailedFiles(bool offerRemoval, const QStringList& files = QStringList());
// The line of the report for `file`: its name and why it can't be used, from its failure or, for a file that opened,
// from `resolved` (FileOpenHandler::resolve: 1 no picture for a video clip, 2 no sound for an audio clip).
QString failedFileLine(const Media::File& file, int resolved);
// The information window of the file's format and its first video and audio tracks; nothing for a null file.
void showFileInfo(const Media::File* file);
// A warning with Ok; the text is rich text, so callers escape what they did not write themselves.
void showWarning(const QString& title, const QString& text);
// The same warning over `window`, shown without a nested loop and without taking the keyboard: the work goes on while
// it shows, and it goes once dismissed. Returns the box, which deletes itself when closed.
QWidget* showNotice(const QString& title, const QString& text, QWidget* window);

} // namespace Dialog
