// State::Controller: the project state of every timeline: undo and redo, transactions, the clip clipboard, saving,
// autosave and loading.
//
// Owns: one engine per observed timeline (undo stack, pending undo step, clipboard, save paths, the master state
// record); every State::Object<Timeline::Object>, of which it is the only writer; the remembered clips and files that
// undo commands and the clipboard name by id; the load engines of loads in progress.
// Answers: the state requests SaveLoad, UndoRedo, CopyPaste and Transaction addressed to any timeline; add and remove
// requests of state records (change requests of them are dropped).
// Sends: change requests of timelines, clips and formats (undo, redo, paste, load), a split request (paste), Changed of
// state records, Added/Changed/Removed of load state records (through the load engines).
// Thread: the GUI thread, but for the autosave's writing and the project file's reading: the 100 ms timer takes a
// snapshot of a project due for its autosave, which a thread of its own writes (AutoSaveWrite), and takes the result
// on a later tick; a load engine reads its file on a thread of its own (LoadEngine). Each tick waits
// for the event loop's next turn, so that input and paint already waiting go first. Undo steps are
// pushed one event-loop pass after their first recorded change.
// Invariant: while the command guard is set nothing is recorded, so the controller's own changes (pushing a step,
// applying an undo command) never come back as new commands; every record of a timeline equals its master record.
#pragma once

#include "logic/State/Clipboard.h"

#include "Media/View.h"
#include "State/View.h"
#include "Timeline/View.h"
#include "Types/Image.h"
#include "Types/String.h"

#include "Korrin/Util/Scheduler.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QUndoCommand;
class QUndoStack;

namespace Serialize {
class ObjectStorage;
}

namespace State {

class Controller : public QObject,
                   protected Timeline::View,
                   protected State::View<Timeline::Object>,
                   protected Media::View<Media::Video>,
                   protected Media::View<Media::Audio>
{
    Q_OBJECT

public:
    class AutoSaveWrite;
    class ClipCommand;
    class Engine;
    class LoadEngine;
    class MessageHelper;
    class ReorderCommand;

    using Timings = QMap<qint64, Timeline::ClipTiming>;
    // The placements of a recorded step: by clip id, in id order, each id once. A step that moves every clip of a long
    // timeline holds thousands, entered in one go and walked in order, never looked up one by one.
    using StepTimings = std::vector<std::pair<qint64, Timeline::ClipTiming>>;
    using Links = QMap<qint64, QPair<qint64, qint64>>; // slave id -> (master id, offset)
    // A clip's tie to the video clip it follows, by remembered id: master 0 (and offset 0) where it follows none.
    struct LinkEnd
    {
        qint64 master = 0;
        qint64 offset = 0;

        friend bool operator==(const LinkEnd& a, const LinkEnd& b)
        {
            return a.master == b.master && a.offset == b.offset;
        }
        friend bool operator!=(const LinkEnd& a, const LinkEnd& b) { return !(a == b); }
    };
    // A link that a change made, removed or altered: its linked clip's id and its tie before and after the change.
    struct LinkChange
    {
        qint64 slave = 0;
        LinkEnd before;
        LinkEnd after;
    };
    using LinkChanges = std::vector<LinkChange>; // in the order of the slaves' ids, each once
    using Clock = std::function<QDateTime()>;

    // A clip that took part in a recorded change, under its remembered id. While the clip is off the timeline its
    // detached copy lives in `archive`, with its pictures as they were shown (sharing their pixels, neither encoded
    // when the clip goes nor decoded when it comes back: a step of thousands of clips would spend seconds on them).
    // A clip that points to nothing of its own (no transition, title preset or effect) is kept as a value instead,
    // in `kept` with its name and preview: nothing to write or read back.
    struct ClipInfo
    {
        qint64 refs = 0;
        qint64 id = 0;
        qint64 fileId = 0;
        const Timeline::Clip* clip = nullptr;
        QByteArray archive;
        QMap<QString, Types::Image> pictures;
        std::shared_ptr<const Timeline::Clip> kept;
        Types::String keptName;
        Types::Image keptPreview;
    };

    // A media file used by a remembered clip; archived while no clip on a timeline uses it.
    struct FileInfo
    {
        qint64 id = 0;
        const Media::File* file = nullptr;
        QByteArray archive;
        QMap<QString, QByteArray> images;
    };

    Controller();
    ~Controller() override;

    // Assigned by the start-up code once, before the project timeline exists.
    QString projectsFolder;
    QString lastProject;

    QUndoStack* undoStack(const Timeline::Object* timeline) const;
    // How many clips off the timelines are kept archived for undo steps or the clipboard; tests read it.
    std::size_t archivedClips() const;
    QUndoCommand* scheduledCommand(const Timeline::Object* timeline);
    void commitScheduledCommands();
    void markAsDirty(const Timeline::Object* timeline);
    void updateState(const Timeline::Object* timeline);
    void syncSlaveStates(const Timeline::Object* timeline);
    void transactionStart(const Timeline::Object* timeline);
    void transactionCommit(const Timeline::Object* timeline);
    void transactionRollback(const Timeline::Object* timeline);
    void undo(const Timeline::Object* timeline);
    void redo(const Timeline::Object* timeline);
    void nodo(const Timeline::Object* timeline);
    void flushUndoStack(const Timeline::Object* timeline);

    // Saving and autosave.
    void save(const Timeline::Object* timeline, const Types::String& path);
    void prepare(const Timeline::Object* timeline);
    void ready(const Timeline::Object* timeline);
    // The project closes: its clips go as before a new project (the steps so far first, no step for their going, no
    // archive but for the clipboard), its format and autosave stay as they are.
    void close(const Timeline::Object* timeline);
    void flush(const Timeline::Object* timeline);
    void changeSaveState(const Timeline::Object* timeline, const Types::String& path, bool isSaved, bool isAutoSaved);
    Types::String savePath2autoSavePath(const Types::String& path) const;
    static Types::String autoSavePath2savePath(const Types::String& path);
    // The time source of the autosave; tests step it.
    void setClock(Clock clock);
    // Waits up to `milliseconds` for each autosave being written, and takes the results of those that finished (the
    // 100 ms timer takes them otherwise); false when one is still being written.
    bool finishAutoSaves(int milliseconds);

    // Loading.
    void load(const Timeline::Object* timeline, const Types::String& path);
    void restore(const Timeline::Object* timeline);
    // Swaps the loaded content in: the formats of `loaded` with the clips and links given, the first slice of its
    // clips or all of them; false when the timeline has no project state. `relocated`: the user found missing files
    // elsewhere, which the project file does not know yet, so the project counts as changed.
    using ClipTimings = std::map<const Timeline::Clip*, Timeline::ClipTiming>;
    using LinkMap = std::map<const Timeline::Clip*, Timeline::Link>;
    // `sliced`: more slices follow, and the timeline's composition waits for them (holdComposition).
    bool load(const Timeline::Object* timeline, const Types::String& path, const Timeline::Object* loaded,
        bool relocated, const ClipTimings& clips, const LinkMap& links, bool sliced);
    // Asks the timeline's owner to keep its composition as it is while the clips of a load come in, or to bring it in
    // step once they are in.
    void holdComposition(const Timeline::Object* timeline, bool hold);
    // Adds a later slice of a loaded project's clips and links, recorded as no step and leaving the saved state as it
    // is.
    void loadSlice(const Timeline::Object* timeline, const ClipTimings& clips, const LinkMap& links);
    // A project of more than twice this many clips comes into its timeline in slices of about this many, each on an
    // event-loop pass of its own (tests make it small).
    void setLoadSliceClips(std::size_t clips) { loadSliceClips = clips; }

    // The clipboard.
    void copy(const Timeline::Object* timeline);
    void cut(const Timeline::Object* timeline);
    void paste(const Timeline::Object* timeline, qint64 position);

    // Applying recorded content; both do nothing while the command guard is set.
    // Establishes a recorded change on the timeline, which holds the content the change starts from: the clips of
    // `fromTimings` that `toTimings` does not name leave, those it names come back or move to their placements, the
    // other placements stay; each link of `links` becomes its end `toEnd` (`&LinkChange::before` to undo the change,
    // `&LinkChange::after` to redo it), the other links stay.
    void reorder(const Timeline::Object* target, const StepTimings& fromTimings, const StepTimings& toTimings,
        const LinkChanges& links, LinkEnd LinkChange::*toEnd);
    void clip(qint64 clipId, const Timeline::Clip& state, const QMap<const void*, QByteArray>& transitions,
        const QMap<const void*, QByteArray>& overlays, const QList<QByteArray>& effects);

public slots:
    void periodic();

protected:
    // Timelines, their clips and formats.
    void timelineAdded(const Timeline::Object* timeline) override;
    void timelineChanged(const Timeline::Object* timeline, const Timeline::Object* old) override;
    void timelineRemoved(const Timeline::Object* timeline) override;
    void clipChanged(const Timeline::Clip* clip, const Timeline::Clip* old) override;
    void videoChanged(const Media::Video* video, const Media::Video* old) override;
    void audioChanged(const Media::Audio* audio, const Media::Audio* old) override;
    // State records.
    void addRequested(State::Object<Timeline::Object>* record) override;
    void removeRequested(State::Object<Timeline::Object>* record) override;
    void changeRequested(State::Object<Timeline::Object>* owned, State::Object<Timeline::Object>* value) override;

private:
    friend class ClipCommand;
    friend class LoadEngine;
    friend class ReorderCommand;

    using TimelineView = Message::View<Timeline::Object>;
    using ClipView = Message::View<Timeline::Clip>;
    using SelectionView = Selection::View<Timeline::Clip>;
    using StateView = Message::View<State::Object<Timeline::Object>>;
    using VideoView = Message::View<Media::Video>;
    using AudioView = Message::View<Media::Audio>;

    Engine* engine(const Timeline::Object* timeline) const;
    // Whether slices of a loaded project are still to come into the timeline.
    bool bringsIn(const Timeline::Object* timeline) const;
    // Empties the timeline of a known engine without a step to undo it (and its format too with `resetFormat`), for a
    // new project or a close.
    void empty(const Timeline::Object* timeline, bool resetFormat);

    // Remembered clips and files: a clip or file that took part in a recorded change gets an id that undo commands
    // and the clipboard keep; while it is off the timeline its archived copy stands in for it.
    // Gives a clip that is new on a timeline a record and the next clip id.
    void rememberClip(const Timeline::Clip* clip);
    // Gives a file that is new on a timeline a record and the next file id.
    void rememberFile(const Media::File* file);
    // Archives a clip that left its timeline into its record (without timeline and file) and drops the live pointer.
    void slaughterClip(const Timeline::Clip* clip);
    // Archives a file that no clip on a timeline uses any more into its record and drops the live pointer.
    void slaughterFile(const Media::File* file);
    // Re-creates an archived clip for `timeline` (its file too, when that was archived) and makes it live again.
    Timeline::Clip* raiseClip(qint64 id, const Timeline::Object* timeline, Serialize::ObjectStorage& storage);
    // Re-creates an archived file and makes it live again.
    Media::File* raiseFile(qint64 id, Serialize::ObjectStorage& storage);
    // Erases a clip record and its archive, then drops the file records no clip record needs any more.
    void forgetClip(qint64 id);
    // Erases a file record and its archive.
    void forgetFile(qint64 id);
    // Forgets every file record that no clip record names and no live clip uses; under a FileSweep, once when the last
    // sweep scope ends.
    void cleanupFileInfos();
    // Takes a reference to a clip record (an undo command or the clipboard names it).
    void retainClip(qint64 id);
    // Releases a reference; the last one forgets the record unless its clip is still on a timeline.
    void releaseClip(qint64 id);
    // retainClip and releaseClip for every id of the timings, which a step of thousands of clips names.
    void retainClips(const StepTimings& timings);
    void releaseClips(const StepTimings& timings);
    // Calls `f` with the record of every id of the timings that has one, in the order of the ids.
    template <class F> void forEachClipInfo(const StepTimings& timings, F f);
    ClipInfo* clipInfo(qint64 id);
    qint64 clipId(const Timeline::Clip* clip) const;
    // The links that differ between two contents of a timeline, by remembered id; a clip without a record counts as
    // following nothing, and is followed by nothing.
    LinkChanges linkChangesOf(const Timeline::Object& before, const Timeline::Object& after) const;
    // Records the change of a timeline whose clips all have records: the placements of the clips that left, came or
    // moved and the links made, removed or altered, so that an edit of a few clips on a long timeline keeps what it
    // changed, not every placement and link.
    void recordTimelineChange(const Timeline::Object* timeline, const Timeline::Object* old);
    // The records of the ids of the timings that have one, each with its timing, in the order of the ids.
    std::vector<std::pair<ClipInfo*, const Timeline::ClipTiming*>> recordsOf(const StepTimings& timings);

    // Gives back the links that the rules changed while they placed restored clips: a clip they place again follows
    // the video clip under its start, which in the overlap of a transition is the next one, not the one it was linked
    // to. Only where the clip stands at its recorded master's start plus the recorded offset. Under the guard.
    // `recorded`: every link as the change made them, in clip order (a pass of the rules may tie again clips the
    // change did not name).
    using LinkList = std::vector<std::pair<const Timeline::Clip*, Timeline::Link>>;
    void keepLinks(const Timeline::Object* target, const LinkList& recorded);

    // Splits the one video clip that covers `position`, through the timeline's owner.
    void splitVideoAt(const Timeline::Object* timeline, qint64 position);

    // Removes an autosave file of the engine, after stopping the autosave being written; any other file is left
    // alone.
    void removeAutoSave(Engine& engine, const QString& path) const;
    // Stops the autosave being written and drops what it wrote unless the engine names the file it wrote.
    void stopAutoSave(Engine& engine) const;
    // Starts the due autosave of one engine.
    void autoSave(Engine& engine, const QDateTime& now);
    // Takes the result of the engine's finished autosave.
    void autoSaved(Engine& engine);
    // Tells of a failing autosave, once for a run of failures.
    void autoSaveFailed(Engine& engine, const Types::String& path, const Types::String& failure);

    // The command guard for the length of a scope.
    class Guard
    {
    public:
        explicit Guard(bool& flag)
            : flag(flag)
            , was(flag)
        {
            flag = true;
        }
        ~Guard() { flag = was; } // a guard within another leaves the flag set

    private:
        bool& flag;
        bool was;
    };

    // Holds back the sweep of unused files while a batch of undo commands releases its clips: each forgotten clip
    // would otherwise sweep every file record. The last scope to end sweeps once, if a clip was forgotten meanwhile.
    class FileSweep
    {
    public:
        explicit FileSweep(Controller& controller);
        ~FileSweep();

    private:
        Controller& controller;
    };

    MessageHelper* receiver;
    QMap<const Timeline::Object*, Engine*> engines;
    QList<LoadEngine*> loads; // loads reading or waiting for answers; each leaves the list when it is deleted
    QList<Engine*> dying; // engines of removed timelines, deleted on the next pass or with the controller
    Korrin::Util::Scheduler<Controller> scheduler;
    bool guard = false;
    // Set while a project opens: nothing before it can be undone, so its changes record no undo commands and the clips
    // it removes are archived only where something still names them.
    bool opening = false;
    std::size_t loadSliceClips = 1000;
    int sweepScopes = 0;
    bool sweepDue = false;
    qint64 nextClipId = 1;
    qint64 nextFileId = 1;
    // Node-based maps: the indexes below point into them.
    std::map<qint64, ClipInfo> clipInfos;
    std::map<const Timeline::Clip*, ClipInfo*> clipInfoByClip;
    std::map<qint64, FileInfo> fileInfos;
    std::map<const Media::File*, FileInfo*> fileInfoByFile;
    Clock clock;
};

} // namespace State
