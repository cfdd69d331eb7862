/*
 * Watches media files from the moment an add request names them until they have opened or turned
 * out unusable. notify starts observing a file, each change of it reaches fileChanged, and that
 * posts processOpening for the progress dialog and, once nothing is opening, processErrors for the
 * report. Both judge files against a cached table of what the timeline's clips need, which
 * timeline and clip changes invalidate. setTimeline has to come first for clips to count at all;
 * without a timeline only failed files are unusable.
 */
#include "FileOpenHandler.h"

#include "Dialog.h"

#include "Media/File.h"
#include "Timeline/Object.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QProgressDialog>
#include <QStringList>
#include <QTimer>

#include <map>
#include <set>
#include <utility>

namespace {

// One for the whole process, as the operations they guard run inside each other's nested loops.
bool openingRuns = false;
bool errorsRun = false;
// A report asked for while one was open.
bool errorsDropped = false;

// Holds a flag up for the length of a scope, early returns included. It clears to false rather
// than to the earlier value, so callers test the flag before they construct one.
class ScopedFlag
{
public:
    explicit ScopedFlag(bool& flag)
        : flag(flag)
    {
        flag = true;
    }
    ~ScopedFlag() { flag = false; }

private:
    // A reference, so the flag must outlive the guard; the flags used here live as long as the
    // process.
    bool& flag;
};

} // namespace

FileOpenHandler::FileOpenHandler(QMainWindow* parent)
    : Message::Details::Agent("FileOpenHandler", true)
    , QObject(parent)
{
    dialog = new QProgressDialog(parent);
    // CustomizeWindowHint switches off the default title bar buttons, so the window asks for a
    // title but no close button.
    dialog->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    dialog->setModal(true);
    // With both off, neither reaching the maximum nor a reset hides the dialog by itself;
    // processOpening decides when it goes.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // A new progress dialog shows itself after its minimum duration; this one is shown only by processOpening.
    dialog->reset();
    connect(dialog, &QProgressDialog::canceled, this, &FileOpenHandler::stopFileAddingProcess);
    for (QProgressBar* bar : dialog->findChildren<QProgressBar*>())
        bar->setTextVisible(false);
    retranslate();
}

// Ends the subscription setTimeline made. followedTimeline reads the view base's known objects,
// which still exist while this body runs.
FileOpenHandler::~FileOpenHandler()
{
    if (const Timeline::Object* timeline = followedTimeline())
        unsubscribe(timeline);
}

// Lets go of the old timeline before observing the new one, since followedTimeline relies on at
// most one being known. Null just stops following.
void FileOpenHandler::setTimeline(const Timeline::Object* timeline)
{
    usesKnown = false;
    if (const Timeline::Object* followed = followedTimeline()) {
        unsubscribe(followed);
        timelineForget(followed);
    }
    if (timeline) {
        timelineObserve(timeline);
        subscribe(timeline);
    }
}

void FileOpenHandler::retranslate()
{
    dialog->setWindowTitle(QCoreApplication::translate("FileOpenHandler", "Analysing files"));
    dialog->setCancelButtonText(QCoreApplication::translate("FileOpenHandler", "Cancel"));
}

// setTimeline keeps at most one timeline known, so the first entry is the followed one.
const Timeline::Object* FileOpenHandler::followedTimeline() const
{
    const auto& known = Message::View<Timeline::Object>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

// Returns a copy of the keys, so a caller's loop is not disturbed when files are observed or
// forgotten meanwhile.
std::vector<const Media::File*> FileOpenHandler::followedFiles() const
{
    std::vector<const Media::File*> files;
    for (const auto& entry : Message::View<Media::File>::knownObjects())
        files.push_back(entry.first);
    return files;
}

// A notification without a file, or for a file already observed, changes nothing.
void FileOpenHandler::notify(const Timeline::FileAddingNotification& notification)
{
    if (notification.file && !fileIsObserved(notification.file))
        fileObserve(notification.file);
}

// Ignores which file changed and recounts them all: a single file still opening holds the error
// report back, while the progress update is posted regardless.
void FileOpenHandler::fileChanged(const Media::File*, const Media::File*)
{
    int opening = 0;
    for (const Media::File* file : followedFiles())
        opening += file->isOpening ? 1 : 0;
    // One deferred call of each for a burst of changes: the clips of a long timeline coming back at once re-open
    // their files thousands of times, and an event posted for each change made every task the burst starts slower.
    if (opening == 0 && !std::exchange(errorsDue, true)) {
        QTimer::singleShot(0, this, [this] {
            // Cleared before the call, so that a change arriving inside the report's nested loop
            // can post another run.
            errorsDue = false;
            processErrors();
        });
    }
    if (!std::exchange(openingDue, true)) {
        QTimer::singleShot(0, this, [this] {
            openingDue = false;
            processOpening();
        });
    }
}

// Drops the cached uses on any change of the timeline; the next followedUses call reads the clips
// again.
void FileOpenHandler::timelineChanged(
    const Timeline::Object* timeline, const Timeline::Object* old, const Timeline::Object* now)
{
    Timeline::View::timelineChanged(timeline, old, now);
    usesKnown = false;
}

// Only a clip's file and type enter the uses, so marking a clip broken keeps the cache. With
// either side null there is nothing to compare, and the cache is dropped.
void FileOpenHandler::clipChanged(const Timeline::Clip* clip, const Timeline::Clip* old)
{
    if (!clip || !old || clip->file != old->file || clip->type != old->type)
        usesKnown = false;
}

// A failed file gives 3 even without a timeline. A file no clip uses gets empty uses and so counts
// as usable unless it failed.
int FileOpenHandler::resolve(const Media::File* file)
{
    if (file->isFailed)
        return 3;
    if (!followedTimeline())
        return 0;
    const auto& known = followedUses();
    const auto found = known.find(file);
    return resolveUsed(file, found == known.end() ? FileUses() : found->second);
}

// Hands out the member itself, which a rebuild replaces. Callers finish reading it before they
// enter a nested loop, where a clip change could trigger one.
const std::map<const Media::File*, FileOpenHandler::FileUses>& FileOpenHandler::followedUses()
{
    if (!usesKnown) {
        const Timeline::Object* timeline = followedTimeline();
        uses = timeline ? fileUsesOf(*timeline) : std::map<const Media::File*, FileUses>();
        usesKnown = true;
    }
    return uses;
}

// Merges the needs of all clips of a file: a video clip and a sound clip of one file set both
// flags. A clip of another type still creates an entry, with both flags false.
std::map<const Media::File*, FileOpenHandler::FileUses> FileOpenHandler::fileUsesOf(const Timeline::Object& timeline)
{
    std::map<const Media::File*, FileUses> uses;
    for (const auto& entry : timeline.clips) {
        FileUses& use = uses[entry.first->file];
        use.video = use.video || entry.first->type == Timeline::VideoTrack;
        use.audio = use.audio || entry.first->type == Timeline::VideoAudioTrack;
    }
    return uses;
}

// The order decides when several reasons apply: a file without any tracks that is used for both
// picture and sound gives 1, not 2.
int FileOpenHandler::resolveUsed(const Media::File* file, const FileUses& use)
{
    if (file->isFailed)
        return 3;
    if (use.video && file->videoTracks.empty())
        return 1;
    if (use.audio && file->audioTracks.empty())
        return 2;
    return 0;
}

void FileOpenHandler::processOpening()
{
    // A nested call is dropped, not remembered; the next file change posts a new one.
    if (openingRuns)
        return;
    ScopedFlag running(openingRuns);
    // The files a clip uses are not counted.
    const auto& used = followedUses();
    int pending = 0;
    int opening = 0;
    for (const Media::File* file : followedFiles()) {
        if (used.count(file))
            continue;
        ++pending;
        opening += file->isOpening ? 1 : 0;
    }
    if (opening == 0) {
        if (dialog->isVisible())
            dialog->hide();
        return;
    }
    // Five unused files with two still opening give a range of 0 to 5, a value of 3 and the text
    // "3 of 5".
    const int done = pending - opening;
    dialog->setRange(0, pending);
    // On a modal progress dialog setValue processes pending events, which can lead back into this
    // method; openingRuns turns such a call away.
    dialog->setValue(done);
    dialog->setLabelText(QCoreApplication::translate("QObject", "Analysing file %1 of %2. Please Wait.")
                             .arg(QString::number(done), QString::number(pending)));
    if (!dialog->isVisible())
        dialog->show();
}

// Works in three steps: collect the unusable files and their clips, ask the user, then apply the
// answer to whatever still exists.
void FileOpenHandler::processErrors()
{
    if (errorsRun) {
        errorsDropped = true;
        return;
    }
    {
        ScopedFlag running(errorsRun);
        // The clips are read once for all the files, and kept until they change: a file's every change runs this.
        std::vector<const Media::File*> unusable;
        const auto& known = followedUses();
        for (const Media::File* file : followedFiles()) {
            const auto found = known.find(file);
            if (resolveUsed(file, found == known.end() ? FileUses() : found->second) != 0)
                unusable.push_back(file);
        }
        if (unusable.empty())
            return;
        // A set, because every clip of the timeline is looked up in it.
        const std::set<const Media::File*> failed(unusable.begin(), unusable.end());
        const Timeline::Object* timeline = followedTimeline();
        std::vector<const Timeline::Clip*> affected;
        if (timeline) {
            for (const auto& entry : timeline->clips) {
                if (failed.count(entry.first->file))
                    affected.push_back(entry.first);
            }
        }
        QStringList lines;
        for (const Media::File* file : unusable) {
            const auto found = known.find(file);
            lines << Dialog::failedFileLine(
                *file, resolveUsed(file, found == known.end() ? FileUses() : found->second));
        }
        const bool remove = Dialog::showHasFailedFiles(!affected.empty(), lines);
        // Forgotten files are no longer followed, so the next run does not report them again. The
        // nested loop may already have dropped some, hence the check.
        for (const Media::File* file : unusable) {
            if (fileIsObserved(file))
                fileForget(file);
        }
        // The report ran a nested loop: take the clips that are still in the timeline.
        timeline = followedTimeline();
        if (!timeline)
            return;
        std::vector<const Timeline::Clip*> present;
        // Clips are looked up by address alone, so one that vanished during the report is never
        // dereferenced.
        for (const Timeline::Clip* clip : affected) {
            if (timeline->clips.count(clip))
                present.push_back(clip);
        }
        if (present.empty()) {
            // nothing to change
        } else if (remove) {
            // All removals share one change of the timeline, whereas the broken mark below takes a
            // change for each clip.
            auto chain = timelineChange(timeline);
            for (const Timeline::Clip* clip : present)
                chain.value->clips.erase(clip);
        } else {
            for (const Timeline::Clip* clip : present) {
                auto chain = clipChange(clip);
                chain.value->broken = true;
            }
        }
    }
    if (errorsDropped) {
        errorsDropped = false;
        QTimer::singleShot(0, this, &FileOpenHandler::processErrors);
    }
}

// Puts the progress bar back to its start and asks for the waiting additions to be dropped; the
// request carries a null timeline when none is followed.
void FileOpenHandler::stopFileAddingProcess()
{
    dialog->reset();
    publish(Timeline::FileAddCancelRequest(followedTimeline()));
}

#include "moc_FileOpenHandler.cpp"
