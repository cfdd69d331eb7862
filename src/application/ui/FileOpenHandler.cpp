#include "FileOpenHandler.h"

#include "Dialog.h"

#include "Media/File.h"
#include "Timeline/Object.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>

#include <map>
#include <set>

namespace {

// One for the whole process, as the operations they guard run inside each other's nested loops.
bool openingRuns = false;
bool errorsRun = false;
// A report asked for while one was open.
bool errorsDropped = false;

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
    bool& flag;
};

} // namespace

FileOpenHandler::FileOpenHandler(QMainWindow* parent)
    : Message::Details::Agent("FileOpenHandler", true)
    , QObject(parent)
{
    dialog = new QProgressDialog(parent);
    dialog->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    dialog->setModal(true);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // A new progress dialog shows itself after its minimum duration; this one is shown only by processOpening.
    dialog->reset();
    connect(dialog, &QProgressDialog::canceled, this, &FileOpenHandler::stopFileAddingProcess);
    for (QProgressBar* bar : dialog->findChildren<QProgressBar*>())
        bar->setTextVisible(false);
    retranslate();
}

FileOpenHandler::~FileOpenHandler()
{
    if (const Timeline::Object* timeline = followedTimeline())
        unsubscribe(timeline);
}

void FileOpenHandler::setTimeline(const Timeline::Object* timeline)
{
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

const Timeline::Object* FileOpenHandler::followedTimeline() const
{
    const auto& known = Message::View<Timeline::Object>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

std::vector<const Media::File*> FileOpenHandler::followedFiles() const
{
    std::vector<const Media::File*> files;
    for (const auto& entry : Message::View<Media::File>::knownObjects())
        files.push_back(entry.first);
    return files;
}

void FileOpenHandler::notify(const Timeline::FileAddingNotification& notification)
{
    if (notification.file && !fileIsObserved(notification.file))
        fileObserve(notification.file);
}

void FileOpenHandler::fileChanged(const Media::File*, const Media::File*)
{
    int opening = 0;
    for (const Media::File* file : followedFiles())
        opening += file->isOpening ? 1 : 0;
    if (opening == 0)
        QTimer::singleShot(0, this, &FileOpenHandler::processErrors);
    QTimer::singleShot(0, this, &FileOpenHandler::processOpening);
}

int FileOpenHandler::resolve(const Media::File* file)
{
    if (file->isFailed)
        return 3;
    const Timeline::Object* timeline = followedTimeline();
    if (!timeline)
        return 0;
    const auto uses = fileUsesOf(*timeline);
    const auto found = uses.find(file);
    return resolveUsed(file, found == uses.end() ? FileUses() : found->second);
}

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
    if (openingRuns)
        return;
    ScopedFlag running(openingRuns);
    const Timeline::Object* timeline = followedTimeline();
    std::set<const Media::File*> used;
    if (timeline) {
        for (const auto& entry : timeline->clips)
            used.insert(entry.first->file);
    }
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
    const int done = pending - opening;
    dialog->setRange(0, pending);
    dialog->setValue(done);
    dialog->setLabelText(QCoreApplication::translate("QObject", "Analysing file %1 of %2. Please Wait.")
                             .arg(QString::number(done), QString::number(pending)));
    if (!dialog->isVisible())
        dialog->show();
}

void FileOpenHandler::processErrors()
{
    if (errorsRun) {
        errorsDropped = true;
        return;
    }
    {
        ScopedFlag running(errorsRun);
        // The clips are read once for all the files: a file's every change runs this, and reading them again for
        // each file kept a timeline of thousands of clips busy for minutes while its files were read.
        std::vector<const Media::File*> unusable;
        const Timeline::Object* followed = followedTimeline();
        const auto uses = followed ? fileUsesOf(*followed) : std::map<const Media::File*, FileUses>();
        for (const Media::File* file : followedFiles()) {
            const auto found = uses.find(file);
            if (resolveUsed(file, found == uses.end() ? FileUses() : found->second) != 0)
                unusable.push_back(file);
        }
        if (unusable.empty())
            return;
        const std::set<const Media::File*> failed(unusable.begin(), unusable.end());
        const Timeline::Object* timeline = followedTimeline();
        std::vector<const Timeline::Clip*> affected;
        if (timeline) {
            for (const auto& entry : timeline->clips) {
                if (failed.count(entry.first->file))
                    affected.push_back(entry.first);
            }
        }
        const bool remove = Dialog::showHasFailedFiles(!affected.empty());
        for (const Media::File* file : unusable) {
            if (fileIsObserved(file))
                fileForget(file);
        }
        // The report ran a nested loop: take the clips that are still in the timeline.
        timeline = followedTimeline();
        if (!timeline)
            return;
        std::vector<const Timeline::Clip*> present;
        for (const Timeline::Clip* clip : affected) {
            if (timeline->clips.count(clip))
                present.push_back(clip);
        }
        if (present.empty()) {
            // nothing to change
        } else if (remove) {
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

void FileOpenHandler::stopFileAddingProcess()
{
    dialog->reset();
    publish(Timeline::FileAddCancelRequest(followedTimeline()));
}

#include "moc_FileOpenHandler.cpp"
