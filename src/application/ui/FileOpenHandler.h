// The progress of file analysis: follows the media files that file-add requests bring into the project timeline,
// shows "Analysing file k of n" while any of them is still opening, and reports the files that failed or lack the
// track a clip of theirs needs. The user keeps such clips (marked broken) or removes them in one timeline change; the
// dialog's Cancel drops every file still waiting to be added. All reactions run deferred; two flags keep the nested
// loops of the modal dialog and of the report from entering an operation twice; a report asked for while one is open
// follows once it has closed. The cancel request goes out through the timeline view, which publishes it.
// GUI thread only.
#pragma once

#include "Media/View.h"
#include "Timeline/Requests.h"
#include "Timeline/View.h"

#include <QObject>

#include <map>

class QMainWindow;
class QProgressDialog;

class FileOpenHandler : public QObject,
                        public Media::View<Media::File>,
                        public Timeline::View,
                        public Message::Subscriber<Timeline::FileAddingNotification>
{
    Q_OBJECT

public:
    explicit FileOpenHandler(QMainWindow* parent);
    ~FileOpenHandler() override;

    void setTimeline(const Timeline::Object* timeline);
    void retranslate();
    // 3 failed; 1 a video clip uses it and it has no video track; 2 an audio clip uses it and it has no audio track;
    // 0 usable.
    int resolve(const Media::File* file);

    QProgressDialog* progressDialog() const { return dialog; }
    // The followed files, by address.
    std::vector<const Media::File*> followedFiles() const;

    void notify(const Timeline::FileAddingNotification& notification) override;

public slots:
    void processErrors();
    void processOpening();
    void stopFileAddingProcess();

protected:
    bool followsSelection() const override { return false; }
    void fileChanged(const Media::File* file, const Media::File* old) override;
    using Media::View<Media::File>::fileChanged;
    void timelineChanged(
        const Timeline::Object* timeline, const Timeline::Object* old, const Timeline::Object* now) override;
    using Timeline::View::timelineChanged;
    void clipChanged(const Timeline::Clip* clip, const Timeline::Clip* old) override;
    using Timeline::View::clipChanged;

private:
    // Whether the timeline's clips use a file for their picture and for their sound.
    struct FileUses
    {
        bool video = false;
        bool audio = false;
    };
    static std::map<const Media::File*, FileUses> fileUsesOf(const Timeline::Object& timeline);
    // resolve() of a file used so.
    static int resolveUsed(const Media::File* file, const FileUses& use);

    const Timeline::Object* followedTimeline() const;
    // fileUsesOf() the followed timeline, kept until its clips, or a clip's file or type, change: every change of a
    // file asks for them, and reading thousands of clips for each kept the interface busy for minutes after a large
    // project opened.
    const std::map<const Media::File*, FileUses>& followedUses();

    QProgressDialog* dialog = nullptr;
    std::map<const Media::File*, FileUses> uses;
    bool usesKnown = false;
    bool errorsDue = false; // processErrors is posted
    bool openingDue = false; // processOpening is posted
};
