// Timeline::Controller: the owner of every timeline of the process and of every clip on them.
//
// Owns: each timeline handed over by an add request, until its remove request; per timeline a composition engine
// (the timeline's Composition::Object, handed to the composition controller); per clip a clip engine (the clip, its
// transition, title preset and effects, and its composition range); one record per relation kind that connects every
// clip range (RangeRelations); one file engine that hands the clips' media files to the media controller; one gap
// engine for blank ranges.
// Answers: add, change and remove requests of timelines; the six timeline requests (file add and cancel, title,
// split, transition, prepared clip) addressed to a timeline it owns; the hold of a timeline's composition while a
// project comes in in slices (the composition is brought in step once they are in, or at once when clips go).
// Sends: Added, Changed and Removed of its timelines; FileAddingNotification (through the file engine). A change
// that takes or lets go of many clips (a load, a paste, an undo, a delete, a timeline removed) or moves many changes
// each shared relation record once or twice in all, not once per clip: the clip engines' edits are gathered.
// Thread: the GUI thread only; deferred work (clip adds, composition publication) runs from the event loop.
// Invariant: every change is completed by Timeline::EditRules before it is applied, so an owned timeline never holds
// an overlap on the video track, a slave away from its master's start plus offset, an own-audio clip that differs
// from its video clip, or a duration below Timeline::Clip::MIN_DURATION (Timeline::Audit checks these).
//
// Nobody holds a pointer to the controller: everything reaches it through the message framework.
#pragma once

#include "logic/Timeline/BlankMedia.h"

#include "Timeline/Requests.h"
#include "Timeline/View.h"

#include "Korrin/Util/Scheduler.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Timeline {

class Controller : public QObject,
                   public Timeline::View,
                   public Message::Subscriber<FileAddRequest, FileAddCancelRequest, TitleAddRequest, SplitRequest,
                       TransitionAddRequest, ClipAddRequest, CompositionHoldRequest>
{
    Q_OBJECT

public:
    class ClipEngine;
    class CpstEngine;
    class EmptyEngine;
    class FileEngine;
    class RangeRelations;

    // A composition range's span and level.
    struct RangeDesc
    {
        long long from = 0;
        long long to = 0;
        int level = 0;
        int row = 0;
    };

    // `blankMedia` supplies the blank sources under titles on the video track and under the last clip's transition.
    explicit Controller(std::unique_ptr<BlankMedia> blankMedia);
    ~Controller() override;

    // Asks the timeline's composition engine for one deferred update; a timeline without engine is ignored.
    void invalidateComposition(const Object* timeline);

protected:
    void timelineChanged(const Object* timeline, const Object* old, const Object* now) override;
    bool followsClips() const override { return false; }
    void addRequested(Object* timeline) override;
    void changeRequested(Object* owned, Object* value) override;
    void removeRequested(Object* timeline) override;

    void notify(const FileAddRequest& request) override;
    void notify(const FileAddCancelRequest& request) override;
    void notify(const TitleAddRequest& request) override;
    void notify(const SplitRequest& request) override;
    void notify(const TransitionAddRequest& request) override;
    void notify(const ClipAddRequest& request) override;
    void notify(const CompositionHoldRequest& request) override;

private:
    friend class ClipEngine;
    friend class CpstEngine;
    friend class FileEngine;
    friend class RangeRelations;

    bool owns(const Object* timeline) const { return cpstEngines.count(timeline) != 0; }

    // The clip engines and media files of clips that `value` holds and `before` does not, registered for `owned`.
    void processClipsAdded(const Object* owned, const Object* before, const Object* value);
    // The same for the clips of `value` listed, in address order.
    void processClipsAdded(const Object* owned, const std::vector<const Clip*>& joined, const Object* value);
    // Applies `value`, a whole new content of the owned `timeline`, and announces it with the clips that joined and
    // left (`membership`, as Types::membershipChanges lists them): the views that hear of it take that list instead of
    // a walk along both contents each. `value` is left with the content before.
    void commitOwnChange(const Object* timeline, Object& value, std::vector<std::pair<const Clip*, int>> membership);
    // Clean-up of every clip of `before` that `after` no longer holds.
    void processClipsRemoved(const Object* before, const Object* after);
    // Releases the listed files (nulls and repeats allowed) that no clip left plays.
    void releaseUnused(std::vector<const Media::File*> files);
    // A new engine that takes `clip` over for `timeline`.
    ClipEngine& takeClip(const Object* timeline, Clip* clip, const ClipTiming& timing);
    // Clean-up of the listed clips that `timeline` does not hold: made for a change that did not keep them, or gone.
    void dropClipsNotIn(const Object* timeline, const std::vector<const Clip*>& clips);

    void scheduledClipAdd();
    void scheduledCpstUpdate();
    // Publishes the compositions on a later pass of the event loop; a change of the clips that makes its timeline's
    // composition shown publishes it at its end.
    void requestCpstUpdate()
    {
        cpstUpdatePending = true;
        cpstUpdateScheduler.post();
    }
    void dropPendingFilesOf(const Object* timeline);
    const Media::File* addPendingFile(const Object* timeline, const Types::String* path, long long position);

    // Outlives every clip engine, which connects its range through it.
    std::unique_ptr<RangeRelations> rangeRelations;
    std::map<const Object*, std::unique_ptr<CpstEngine>> cpstEngines;
    std::map<const Clip*, std::unique_ptr<ClipEngine>> clipEngines;
    std::unique_ptr<FileEngine> fileEngine;
    std::unique_ptr<EmptyEngine> emptyEngine;

    QList<const Media::File*> pendingFiles;
    QMap<const Media::File*, long long> filePositions;
    // Where a recording goes: its track and level.
    struct FixedPlace
    {
        TrackType track = VideoTrack;
        int level = 0;
    };
    QMap<const Media::File*, FixedPlace> fileTracks;
    QList<const Media::File*> filesToSelect;

    // Counts what changes the clip engines a composition engine keeps hold of: an engine taken or let go, a clip
    // broken or mended or made another kind. Starts above zero, which no composition engine has listed its clips at.
    unsigned clipChanges = 1;
    // The clip of each change counted since `clipChangesLogged`, in order: a composition engine that listed its clips
    // a few changes ago looks up only those clips again. Cleared when it grows long; an engine that listed before
    // then lists every clip afresh.
    std::vector<const Clip*> clipChangeLog;
    unsigned clipChangesLogged = 1;
    // Counts one change of the clip engines, of `clip`'s.
    void noteClipChange(const Clip* clip);
    // The clips of the changes counted after the count `since`, sorted and unique, into `clips`; false when the log
    // no longer holds them all.
    bool clipsChangedSince(unsigned since, std::vector<const Clip*>& clips) const;

    Korrin::Util::Scheduler<Controller> clipAddScheduler;
    Korrin::Util::Scheduler<Controller> cpstUpdateScheduler;
    bool cpstUpdatePending = false;
    // The timelines whose compositions are held while clips come in.
    std::set<const Object*> compositionsHeld;
};

} // namespace Timeline
