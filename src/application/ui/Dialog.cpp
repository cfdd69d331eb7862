/*
 * Asks the user questions and reports failures, turning the button pressed into a bool or a small
 * int for the caller. Apart from showNotice, whose box lives on the heap, the boxes are locals:
 * buttons, text format and flags are set first, then the modal call blocks until the user answers,
 * and the answer is read before the box is destroyed. failedFileLine shows nothing itself; it
 * builds one line of text for a list such as the one showHasFailedFiles takes.
 */
#include "Dialog.h"

#include "Format.h"

#include "Media/File.h"
#include "Types/String.h"

#include "Korrin/App/AlertBox.h"
#include "Korrin/Conf/SampleInfo.h"
#include "Korrin/Gui/FileInfoDialog.h"
#include "Korrin/Util/StringConversions.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>

namespace Dialog {
namespace {

// Levels of the alert box.
constexpr int failureLevel = 1;
constexpr int questionLevel = 2;

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

QWidget* parentWindow()
{
    return QApplication::activeWindow();
}

} // namespace

// The two results belong together: true with `save` set means save and go on, true with it cleared
// means go on without saving, and false means stop. `save` is written on every path, so its value
// on entry doesn't matter.
bool alertModifiedProject(bool& save)
{
    Korrin::App::AlertBox box(questionLevel, tr("Save project"),
        tr("Warning! Current project is not saved. Save project before operation?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parentWindow());
    // Only the label changes: the button stays the standard Discard one, so the result below still
    // compares with the QMessageBox codes.
    box.button(QMessageBox::Discard)->setText(tr("Don't save"));
    box.raise();
    const int result = box.Exec();
    save = result == QMessageBox::Save;
    return result != QMessageBox::Cancel;
}

bool alertOverwrite(const QString& path)
{
    // Built here rather than in one call: a path such as "a<b>.mp4" would otherwise be taken for markup.
    Korrin::App::AlertBox box(questionLevel, tr("File exists"),
        tr("File \"%1\" already exists. Overwrite it?").arg(path), QMessageBox::Yes | QMessageBox::No, parentWindow());
    box.setTextFormat(Qt::PlainText);
    return box.Exec() == QMessageBox::Yes;
}

bool alertRestoreSession()
{
    Korrin::App::AlertBox box(questionLevel, tr("Recover editing session"),
        tr("Your last editing session ended unexpectedly. Do you want to restore it?"),
        QMessageBox::Yes | QMessageBox::No, parentWindow());
    box.setDefaultButton(QMessageBox::Yes);
    return box.Exec() == QMessageBox::Yes;
}

int alertMissingFile(const QString& fileName, const QString& location)
{
    // One pass: a "%2" in the name or a "%1" in the location stays as it is.
    const QString text = tr("Could not find the file %1 at the specified location: %2. The file may have been moved "
                            "or deleted. Click Browse to find the file at its new location.")
                             .arg(fileName, location);
    Korrin::App::AlertBox box(questionLevel, tr("Can't open the file"), text, QMessageBox::NoButton, parentWindow());
    box.setTextFormat(Qt::PlainText);
    // The three buttons share one role, so neither the role nor a standard code tells them apart.
    // The pointers are kept for that and compared with clickedButton() after Exec, while the box
    // still exists.
    QPushButton* browse = box.addButton(tr("Browse"), QMessageBox::AcceptRole);
    QPushButton* skip = box.addButton(tr("Skip"), QMessageBox::AcceptRole);
    QPushButton* abort = box.addButton(tr("Abort"), QMessageBox::AcceptRole);
    box.Exec();
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == skip || !clicked)
        return 1;
    if (clicked == abort)
        return 0;
    if (clicked == browse)
        return 2;
    return 1;
}

bool showHasFailedFiles(bool offerRemoval, const QStringList& files)
{
    // A long list would push the buttons off the screen.
    constexpr int listed = 10;
    QString text = tr("Some of the files can't be opened.");
    if (!files.isEmpty()) {
        text += "\n\n" + files.mid(0, listed).join('\n');
        // With 13 files the first ten are listed and then "... and 3 more"; with exactly ten this
        // line is left out.
        if (files.size() > listed)
            text += "\n" + tr("... and %1 more").arg(files.size() - listed);
        if (offerRemoval)
            text += "\n";
    }
    if (offerRemoval)
        text += tr("\nPlease choose:\nRemove unopened files from the project or keep them?");
    Korrin::App::AlertBox box(failureLevel, tr("Can't open files"), text,
        offerRemoval ? QMessageBox::NoButton : QMessageBox::Ok, parentWindow());
    box.setTextFormat(Qt::PlainText);
    box.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    box.setModal(true);
    if (offerRemoval) {
        // As the one button with RejectRole, Keep is what Escape triggers. It has to be added
        // before Remove, because the return value below relies on that order.
        box.addButton(tr("Keep"), QMessageBox::RejectRole);
        box.addButton(tr("Remove"), QMessageBox::AcceptRole);
    }
    box.Exec();
    // The result of a custom button is its place in the order of adding: Keep 0, Remove 1.
    return offerRemoval && box.result() == 1;
}

// A recorded failure comes first: `resolved` counts only while isFailed is false. A file that
// opened and has some other `resolved` value also goes to the switch, where the reason None gives
// the general "it can't be opened".
QString failedFileLine(const Media::File& file, int resolved)
{
    const QString name = QFileInfo(file.path ? QString(*file.path) : QString()).fileName();
    const Media::OpenFailure& failure = file.failure;
    QString why;
    if (!file.isFailed && resolved == 1) {
        why = tr("it has no picture for its video clip");
    } else if (!file.isFailed && resolved == 2) {
        why = tr("it has no sound for its audio clip");
    } else {
        switch (failure.reason) {
        case Media::OpenFailure::Missing:
            why = tr("the file is not there");
            break;
        case Media::OpenFailure::NotAFile:
            why = tr("it is not a file");
            break;
        case Media::OpenFailure::Unreadable:
            why = tr("the file can't be read (no permission)");
            break;
        case Media::OpenFailure::NotMedia:
            why = tr("it is not a media file");
            break;
        case Media::OpenFailure::Encrypted:
            why = tr("it is encrypted");
            break;
        case Media::OpenFailure::NoUsableTrack:
            why = tr("it has no picture or sound that can be used");
            break;
        case Media::OpenFailure::Damaged:
            why = tr("it is damaged and can't be decoded");
            break;
        case Media::OpenFailure::PictureTooLarge:
            // Each arg() call fills the lowest marker still left, so the order must be width,
            // height, largest width, largest height. For 9000, 40, 8000 and 6000 the text reads
            // "9000 x 40 pixels, where at most 8000 x 6000 can be opened".
            why = tr("the picture is too large: %1 x %2 pixels, where at most %3 x %4 can be opened")
                      .arg(failure.width)
                      .arg(failure.height)
                      .arg(failure.largestWidth)
                      .arg(failure.largestHeight);
            break;
        case Media::OpenFailure::Changed:
            why = tr("it changed since it was opened");
            break;
        case Media::OpenFailure::None:
            why = tr("it can't be opened");
            break;
        }
    }
    // Both values go in with one call, so a file named "a%2.mp4" keeps its "%2" instead of having
    // the reason put there.
    return tr("%1: %2").arg(name, why);
}

void showFileInfo(const Media::File* file)
{
    if (!file)
        return;
    const QString path = file->path ? QString(*file->path) : QString();
    Korrin::Gui::FileInfoDialog dialog(QFileInfo(path).fileName(), parentWindow(), true);
    dialog.setFileFormatName(Korrin::Util::Utf8ToQString(file->format));
    if (!file->videoTracks.empty()) {
        const Media::File::Track::Video& video = *file->videoTracks.front();
        dialog.setVideoCodecName(Korrin::Util::Utf8ToQString(video.codecId));
        dialog.setVideoGeometry(QSize(video.width, video.height));
        dialog.setVideoAspectRatio(QSize(video.aspectX, video.aspectY));
        dialog.setVideoDuration(Format::msToQTime(video.length));
        // The casts come before the division so that the fraction survives: 30000 over 1001 gives
        // about 29.97, where integer division would give 29. A zero denominator yields 0.0.
        dialog.setVideoFrameRate(video.frameRateD ? double(video.frameRateN) / double(video.frameRateD) : 0.0);
        dialog.setVideoBitRate(qint64(video.bitrate));
    }
    if (!file->audioTracks.empty()) {
        const Media::File::Track::Audio& audio = *file->audioTracks.front();
        dialog.setAudioCodecName(Korrin::Util::Utf8ToQString(audio.codecId));
        dialog.setAudioChannelCount(
            Korrin::Conf::LayoutRecord::Find(Korrin::Conf::ChannelLayout(audio.channelLayout)).channels);
        dialog.setAudioDuration(Format::msToQTime(audio.length));
        dialog.setAudioSampleRate(qint64(audio.sampleRate));
        dialog.setAudioBitRate(qint64(audio.bitrate));
    }
    dialog.exec();
}

void showWarning(const QString& title, const QString& text)
{
    Korrin::App::AlertBox box(failureLevel, title, text, QMessageBox::Ok, parentWindow());
    box.setTextFormat(Qt::RichText);
    box.Exec();
}

QWidget* showNotice(const QString& title, const QString& text, QWidget* window)
{
    auto* box = new Korrin::App::AlertBox(failureLevel, title, text, QMessageBox::Ok, window);
    box->setTextFormat(Qt::RichText);
    // The box frees itself when the user dismisses it, so a caller that keeps the returned pointer
    // needs a guarded one such as QPointer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}

} // namespace Dialog
