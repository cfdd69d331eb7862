// Recording of timeline, clip and format changes, and the remembered clips and files that undo commands and the
// clipboard name by id.
#include "logic/State/ClipCommand.h"
#include "logic/State/Controller.h"
#include "logic/State/Engine.h"
#include "logic/State/LoadEngine.h"
#include "logic/State/ReorderCommand.h"

#include "serialize/Bundle.h"
#include "serialize/ObjectStorage.h"

#include <glog/logging.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace State {

namespace {

// Compares just these five properties. Where nothing but another field differs, such as the name
// or the preview, clipChanged neither marks the project dirty nor records a step.
bool sameClipProperties(const Timeline::Clip& a, const Timeline::Clip& b)
{
    return a.angle == b.angle && a.volume == b.volume && a.transition == b.transition && a.overlay == b.overlay
        && a.effects == b.effects;
}

} // namespace

// The loads hear of a change first, whether or not it ends up recorded. While guard is set the
// project still becomes dirty, but no ids are given, no clips are archived and no step is made
// here; raiseClip enters the clips it brings back by itself.
void Controller::timelineChanged(const Timeline::Object* timeline, const Timeline::Object* old)
{
    if (!engine(timeline))
        return;
    for (LoadEngine* load : loads)
        load->timelineChanged(timeline, old);
    // Changes of the video or audio format are left out here because videoChanged and audioChanged
    // mark the project dirty for them.
    if (timeline->clips != old->clips || timeline->links != old->links)
        markAsDirty(timeline);
    if (guard)
        return;
    recordTimelineChange(timeline, old);
}

// Gives the links that differ, by clip id rather than by pointer, so that they still hold when a
// removed clip returns as a new object. With clip 7 linked to clip 3 at offset 10 before and 20
// after, the result is { 7, { 3, 10 }, { 3, 20 } }; had the link gone, the last part would be an
// empty LinkEnd. Both clips need their records at the time of the call.
Controller::LinkChanges Controller::linkChangesOf(const Timeline::Object& before, const Timeline::Object& after) const
{
    // One walk along both link maps, which are in clip order; only the links that differ are looked up.
    const auto endOf = [this](const Timeline::Link* link) {
        // clipId gives 0 for a clip without a record, so a link to such a master counts as no link
        // at all.
        const qint64 master = link ? clipId(link->master) : 0;
        return master ? LinkEnd { master, static_cast<qint64>(link->offset) } : LinkEnd {};
    };
    LinkChanges changes;
    const auto note = [&](const Timeline::Clip* slave, const Timeline::Link* was, const Timeline::Link* now) {
        const qint64 id = clipId(slave);
        if (!id)
            return;
        LinkChange change { id, endOf(was), endOf(now) };
        // Links that differ as objects can still come out with equal ends, for instance when
        // neither master has a record; those are dropped.
        if (change.before != change.after)
            changes.push_back(change);
    };
    // std::less orders unrelated pointers reliably, which the plain < does not promise. The walk
    // works only if this order is the one the link maps are sorted by.
    const std::less<const Timeline::Clip*> less;
    auto was = before.links.begin();
    auto now = after.links.begin();
    // With slaves A and C before and B and C after, in that order, A is noted as gone, B as new,
    // and C only if its link differs.
    while (was != before.links.end() || now != after.links.end()) {
        if (now == after.links.end() || (was != before.links.end() && less(was->first, now->first))) {
            note(was->first, &was->second, nullptr);
            ++was;
        } else if (was == before.links.end() || less(now->first, was->first)) {
            note(now->first, nullptr, &now->second);
            ++now;
        } else {
            if (was->second != now->second)
                note(now->first, &was->second, &now->second);
            ++was;
            ++now;
        }
    }
    // The walk yields the changes in the order of the clips' addresses; sorting puts them in the
    // order of their ids, as the timings of a step are.
    std::sort(
        changes.begin(), changes.end(), [](const LinkChange& a, const LinkChange& b) { return a.slave < b.slave; });
    return changes;
}

// Sorts the clips into removed, added and moved, gives ids to new ones, collects the step, then
// archives what left and creates the command. The order matters: added clips need ids before the
// step can name them, and the ids of removed clips must be read before slaughterClip or forgetClip
// takes them out of clipInfoByClip.
void Controller::recordTimelineChange(const Timeline::Object* timeline, const Timeline::Object* old)
{
    // One walk along both contents and the clip records, all three in clip order: the clips that left, came and
    // moved; the others are no part of the step.
    using Placed = std::pair<const Timeline::Clip*, const Timeline::ClipTiming*>;
    struct Moved
    {
        // These point into the old and the new content, so they hold only as long as both objects
        // do; the timings are copied once they enter the step.
        const Timeline::Clip* clip;
        const Timeline::ClipTiming* before;
        const Timeline::ClipTiming* after;
    };
    std::vector<Placed> removed, added;
    std::vector<Moved> moved;
    std::vector<const Timeline::Clip*> unrecorded; // in the new content without a record
    bool recordable = true;
    {
        const std::less<const Timeline::Clip*> less;
        auto was = old->clips.begin();
        auto now = timeline->clips.begin();
        auto record = clipInfoByClip.begin();
        while (was != old->clips.end() || now != timeline->clips.end()) {
            // Both flags are true when the two walks stand at the same clip. If the old content
            // stands at A and the new one at B, with A ahead of B, inOld alone is true and only
            // the old walk advances, so B is looked at again in the next round.
            const bool inOld
                = was != old->clips.end() && (now == timeline->clips.end() || !less(now->first, was->first));
            const bool inNew
                = now != timeline->clips.end() && (was == old->clips.end() || !less(was->first, now->first));
            const Timeline::Clip* clip = inOld ? was->first : now->first;
            // Records of clips in neither content are passed over. The iterator never goes back,
            // so the whole search for records costs one pass.
            while (record != clipInfoByClip.end() && less(record->first, clip))
                ++record;
            const bool known = record != clipInfoByClip.end() && record->first == clip;
            // Without a record the clip has no id, and a step could not name it when bringing it
            // back.
            if (inOld && !known)
                recordable = false;
            if (inNew && !known)
                unrecorded.push_back(clip);
            if (inOld && inNew) {
                if (was->second != now->second)
                    moved.push_back({ clip, &was->second, &now->second });
            } else if (inOld) {
                removed.emplace_back(clip, &was->second);
            } else {
                added.emplace_back(clip, &now->second);
            }
            if (inOld)
                ++was;
            if (inNew)
                ++now;
        }
    }

    // New clips and files get their ids; so do clips that arrived unrecorded, so that their next change is recorded.
    std::set<const Media::File*> newFiles;
    // The set matters as much as the lookup: two new clips may share a file that has no record
    // yet, and rememberFile must run once for it.
    for (const Timeline::Clip* clip : unrecorded) {
        if (clip->file && !fileInfoByFile.count(clip->file))
            newFiles.insert(clip->file);
    }
    for (const Media::File* file : newFiles)
        rememberFile(file);
    for (const Timeline::Clip* clip : unrecorded)
        rememberClip(clip);
    if (!recordable) {
        LOG(ERROR) << "State::Controller: a timeline change with clips the project state never saw is not undoable";
        return;
    }

    // The step holds the placements of the clips that left, came or moved, and the links that changed.
    StepTimings before, after;
    LinkChanges links;
    // While a project opens both lists stay empty, so no command is created at the end, yet the
    // ids above and the clean-up below still happen.
    if (!opening) {
        // A removed clip enters the first list, an added one the second and a moved one both. With
        // clip 4 removed, 9 added and 6 moved, the step holds 4 and 6 before, 6 and 9 after.
        std::vector<std::pair<qint64, const Timeline::ClipTiming*>> was, now;
        for (const auto& [clip, timing] : removed)
            was.emplace_back(clipId(clip), timing);
        for (const auto& [clip, timing] : added)
            now.emplace_back(clipId(clip), timing);
        for (const Moved& clip : moved) {
            const qint64 id = clipId(clip.clip);
            was.emplace_back(id, clip.before);
            now.emplace_back(id, clip.after);
        }
        // Entered in the order of their ids; of an id named twice the last placement counts.
        const auto enterInOrder
            = [](std::vector<std::pair<qint64, const Timeline::ClipTiming*>>& placed, StepTimings& timings) {
                  // The sort has to be stable, since the last entry of an id wins: (5, a), (3, b),
                  // (5, c) becomes (3, b), (5, c). Ascending ids are also what forEachClipInfo
                  // relies on when it walks the records.
                  std::stable_sort(
                      placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
                  timings.reserve(placed.size());
                  for (const auto& [id, timing] : placed) {
                      if (!timings.empty() && timings.back().first == id)
                          timings.back().second = *timing;
                      else
                          timings.emplace_back(id, *timing);
                  }
              };
        enterInOrder(was, before);
        enterInOrder(now, after);
        if (!before.empty() || !after.empty())
            links = linkChangesOf(*old, *timeline);
    }

    // The clips first: a removed clip's record takes its file's id from the file's live record.
    FileSweep sweep(*this);
    std::set<const Media::File*> leavingFiles;
    // Each removed clip has its record here, because a missing one has already ended the method
    // above; at() depends on that.
    for (const auto& [clip, timing] : removed) {
        if (clip->file)
            leavingFiles.insert(clip->file);
        // While a project opens no command will name a removed clip: only the clipboard may still need its archive.
        if (const ClipInfo* info = clipInfoByClip.at(clip); opening && info->refs <= 0)
            forgetClip(info->id);
        else
            slaughterClip(clip);
    }
    // A file leaves when no clip of the new content uses it.
    if (!leavingFiles.empty()) {
        // Neighbouring clips often share a file, so remembering the last one erased saves repeated
        // lookups. The walk ends early once no candidate is left.
        const Media::File* last = nullptr;
        for (auto entry = timeline->clips.begin(); entry != timeline->clips.end() && !leavingFiles.empty(); ++entry) {
            if (entry->first->file != last && entry->first->file)
                leavingFiles.erase(last = entry->first->file);
        }
    }
    // While a project opens, a file that leaves is archived only where an archived clip names it: any other file
    // record goes with the sweep, so archiving it would be wasted.
    std::set<qint64> namedFiles;
    if (opening && !leavingFiles.empty()) {
        // A record without a live clip is an archived one, and its fileId is what raiseClip will
        // use to find the file again.
        for (const auto& [id, info] : clipInfos) {
            if (!info.clip && info.fileId)
                namedFiles.insert(info.fileId);
        }
    }
    // Archiving keeps the record and its id, so that raiseFile can bring the file back; forgetting
    // erases both.
    for (const Media::File* file : leavingFiles) {
        const auto found = fileInfoByFile.find(file);
        if (opening && found != fileInfoByFile.end() && !namedFiles.count(found->second->id))
            forgetFile(found->second->id);
        else
            slaughterFile(file);
    }
    // Both lists are empty while a project opens and when no clip left, came or moved; then there
    // is no step.
    if (!before.empty() || !after.empty())
        new ReorderCommand(*this, timeline, std::move(before), std::move(after), std::move(links));
}

// Undoable only for a clip with a record, as the command names it by id. With guard set the
// project is marked dirty but no command is created.
void Controller::clipChanged(const Timeline::Clip* clip, const Timeline::Clip* old)
{
    if (sameClipProperties(*clip, *old) || !engine(clip->timeline))
        return;
    markAsDirty(clip->timeline);
    if (guard)
        return;
    const qint64 id = clipId(clip);
    if (!id) {
        LOG(ERROR) << "State::Controller: a change of a clip the project state never saw is not undoable";
        return;
    }
    new ClipCommand(*this, clip->timeline, id, old, clip);
}

// A format change makes the project dirty without recording a step. The video object is a base
// part of the timeline, so each target is converted to that base before the addresses are
// compared.
void Controller::videoChanged(const Media::Video* video, const Media::Video*)
{
    for (Engine* each : engines) {
        if (static_cast<const Media::Video*>(each->target) == video)
            markAsDirty(each->target);
    }
}

// Works as videoChanged does, through the audio base of each target.
void Controller::audioChanged(const Media::Audio* audio, const Media::Audio*)
{
    for (Engine* each : engines) {
        if (static_cast<const Media::Audio*>(each->target) == audio)
            markAsDirty(each->target);
    }
}

// A removed clip is held either as a bundle in archive or as a copy in kept, so both are tested.
// raiseClip empties both, which takes a returned clip out of the count.
std::size_t Controller::archivedClips() const
{
    return static_cast<std::size_t>(std::count_if(clipInfos.begin(), clipInfos.end(),
        [](const auto& entry) { return !entry.second.archive.isEmpty() || entry.second.kept; }));
}

// Returns 0 for a clip without a record, and callers treat 0 as no id.
qint64 Controller::clipId(const Timeline::Clip* clip) const
{
    const auto found = clipInfoByClip.find(clip);
    return found == clipInfoByClip.end() ? 0 : found->second->id;
}

Controller::ClipInfo* Controller::clipInfo(qint64 id)
{
    const auto found = clipInfos.find(id);
    return found == clipInfos.end() ? nullptr : &found->second;
}

// The clip must not have a record yet: a second call would give it a second id and leave the first
// record pointing at it. The index stores the address of the record, so clipInfos must keep its
// elements in place while others come and go.
void Controller::rememberClip(const Timeline::Clip* clip)
{
    ClipInfo& info = clipInfos[nextClipId];
    info.id = nextClipId++;
    info.clip = clip;
    clipInfoByClip[clip] = &info;
}

// As with clips, a file may be entered only once, and fileInfoByFile relies on the record staying
// at its address.
void Controller::rememberFile(const Media::File* file)
{
    FileInfo& info = fileInfos[nextFileId];
    info.id = nextFileId++;
    info.file = file;
    fileInfoByFile[file] = &info;
}

// Turns a live record into an archived one under the same id, with its reference count untouched.
// It must run before slaughterFile for the clip's file, which takes that file out of the index
// used here to find its id.
void Controller::slaughterClip(const Timeline::Clip* clip)
{
    const auto found = clipInfoByClip.find(clip);
    if (found == clipInfoByClip.end())
        return;
    ClipInfo* info = found->second;
    clipInfoByClip.erase(found);
    info->clip = nullptr;
    info->archive.clear();
    info->pictures.clear();
    info->kept.reset();
    if (clip->file) {
        const auto file = fileInfoByFile.find(clip->file);
        if (file != fileInfoByFile.end())
            info->fileId = file->second->id;
    }
    // The copy is cut loose from timeline and file, since both may be gone when the clip returns.
    // raiseClip sets the timeline anew and finds the file through fileId.
    auto copy = std::make_shared<Timeline::Clip>(*clip);
    copy->timeline = nullptr;
    copy->file = nullptr;
    // A clip without transition, overlay and effects is kept as a plain copy, which spares writing
    // and reading a bundle. Its name and preview are copied into the record and the copy points at
    // them there, so the copy is usable only as long as the record holds them.
    if (!clip->transition && !clip->overlay && clip->effects.empty()) {
        info->keptName = clip->name ? *clip->name : Types::String();
        info->keptPreview = clip->preview ? *clip->preview : Types::Image();
        copy->name = clip->name ? &info->keptName : nullptr;
        copy->preview = clip->preview ? &info->keptPreview : nullptr;
        info->kept = std::move(copy);
        return;
    }
    QMap<QString, QByteArray> encoded; // stays empty: the pictures are kept as they are
    WriteBundle(info->archive, encoded, copy.get(), &info->pictures);
}

// Keeps the record under its id with the file's bundle and images, so that archived clips can go
// on naming it. A file without a record is ignored.
void Controller::slaughterFile(const Media::File* file)
{
    const auto found = fileInfoByFile.find(file);
    if (found == fileInfoByFile.end())
        return;
    FileInfo* info = found->second;
    fileInfoByFile.erase(found);
    info->file = nullptr;
    info->archive.clear();
    info->images.clear();
    WriteBundle(info->archive, info->images, file);
}

// The reverse of slaughterClip: builds a new clip object, ties it to the timeline and its file,
// and makes the record live again. Returns null for an unknown id or an archive that does not read
// back; in the latter case the record stays archived as it was.
Timeline::Clip* Controller::raiseClip(qint64 id, const Timeline::Object* timeline, Serialize::ObjectStorage& storage)
{
    ClipInfo* info = clipInfo(id);
    if (!info)
        return nullptr;
    Timeline::Clip* clip = nullptr;
    if (info->kept) {
        // Its name and preview live in the storage until the timeline's owner has taken its copies, as a read's do.
        clip = new Timeline::Clip(*info->kept);
        // The copied pointers still lead into the record, whose keptName and keptPreview are
        // emptied below, so the clip gets objects of its own.
        if (clip->name) {
            auto* name = new Types::String(*clip->name);
            storage.Obtain(name);
            clip->name = name;
        }
        if (clip->preview) {
            auto* preview = new Types::Image(*clip->preview);
            storage.Obtain(preview);
            clip->preview = preview;
        }
    } else {
        const QMap<QString, QByteArray> encoded; // none: the record keeps its pictures as they are
        clip = ReadBundleAs<Timeline::Clip>(info->archive, encoded, storage, &info->pictures);
    }
    if (!clip) {
        LOG(ERROR) << "State::Controller: the archive of a removed clip does not read back";
        return nullptr;
    }
    clip->timeline = timeline;
    if (info->fileId) {
        const auto file = fileInfos.find(info->fileId);
        if (file != fileInfos.end()) {
            // The first returning clip of a file raises it; the next ones find it live and share
            // the same object. If the file cannot be raised, the clip comes back without one.
            if (!file->second.file)
                raiseFile(info->fileId, storage);
            clip->file = file->second.file;
        }
    }
    // Only from here on does the record change. The id and the reference count stay, so commands
    // that name the id now reach the new object.
    info->clip = clip;
    info->archive.clear();
    info->pictures.clear();
    info->kept.reset();
    info->keptName = Types::String();
    info->keptPreview = Types::Image();
    clipInfoByClip[clip] = info;
    return clip;
}

// Meant for a record whose file is archived; raiseClip checks that first, because the archive of a
// live record is empty. After a failed read the record stays unchanged.
Media::File* Controller::raiseFile(qint64 id, Serialize::ObjectStorage& storage)
{
    const auto found = fileInfos.find(id);
    if (found == fileInfos.end())
        return nullptr;
    FileInfo& info = found->second;
    auto* file = ReadBundleAs<Media::File>(info.archive, info.images, storage);
    if (!file) {
        LOG(ERROR) << "State::Controller: the archive of a removed media file does not read back";
        return nullptr;
    }
    info.file = file;
    info.archive.clear();
    info.images.clear();
    fileInfoByFile[file] = &info;
    return file;
}

// Erases the record together with its index entry, which would otherwise point at freed memory.
// The clip may have been the last to name its file, so the file records are swept, at once or when
// the outermost FileSweep ends.
void Controller::forgetClip(qint64 id)
{
    const auto found = clipInfos.find(id);
    if (found == clipInfos.end())
        return;
    if (found->second.clip)
        clipInfoByClip.erase(found->second.clip);
    clipInfos.erase(found);
    if (sweepScopes > 0)
        sweepDue = true;
    else
        cleanupFileInfos();
}

// Does not check whether a clip still names the file; that is up to the callers.
void Controller::forgetFile(qint64 id)
{
    const auto found = fileInfos.find(id);
    if (found == fileInfos.end())
        return;
    if (found->second.file)
        fileInfoByFile.erase(found->second.file);
    fileInfos.erase(found);
}

// Forgets the file records that no clip record needs. An archived clip names its file by fileId, a
// live one through its pointer, so both are followed. With files 1, 2 and 3, an archived clip
// naming 1 and a live clip using 3, only 2 goes.
void Controller::cleanupFileInfos()
{
    std::set<qint64> used;
    for (const auto& [id, info] : clipInfos) {
        if (info.fileId)
            used.insert(info.fileId);
        if (info.clip && info.clip->file) {
            const auto file = fileInfoByFile.find(info.clip->file);
            if (file != fileInfoByFile.end())
                used.insert(file->second->id);
        }
    }
    // Collected first, because forgetFile erases from the map being walked.
    std::vector<qint64> unused;
    for (const auto& [id, info] : fileInfos) {
        if (!used.count(id))
            unused.push_back(id);
    }
    for (qint64 id : unused)
        forgetFile(id);
}

// Scopes may nest. While one is open forgetClip only notes that a sweep is due, so forgetting many
// clips costs one walk of the records instead of one for each clip.
Controller::FileSweep::FileSweep(Controller& controller)
    : controller(controller)
{
    ++controller.sweepScopes;
}

Controller::FileSweep::~FileSweep()
{
    // The count goes down in every case; only the outermost scope sweeps, and only if a clip was
    // forgotten meanwhile.
    if (--controller.sweepScopes > 0 || !controller.sweepDue)
        return;
    controller.sweepDue = false;
    controller.cleanupFileInfos();
}

// Each call needs a matching releaseClip, or the record and its archive stay. An unknown id is
// ignored.
void Controller::retainClip(qint64 id)
{
    if (ClipInfo* info = clipInfo(id))
        ++info->refs;
}

void Controller::releaseClip(qint64 id)
{
    ClipInfo* info = clipInfo(id);
    // A clip still on a timeline keeps its record, so its next change is recorded (also after the stack was cleared).
    if (info && --info->refs <= 0 && !info->clip)
        forgetClip(id);
}

// Few ids are looked up one by one; many are found in one walk along the records, which are in id order too.
template <class F> void Controller::forEachClipInfo(const StepTimings& timings, F f)
{
    // With 200 records, 10 timings are looked up singly, as 160 is less than 200; with 160 records
    // or fewer the walk is taken. Either way ids without a record are skipped, and f must not
    // erase records.
    if (timings.size() * 16 < clipInfos.size()) {
        for (const auto& [id, timing] : timings) {
            if (ClipInfo* info = clipInfo(id))
                f(*info);
        }
        return;
    }
    auto record = clipInfos.begin();
    for (const auto& [id, timing] : timings) {
        while (record != clipInfos.end() && record->first < id)
            ++record;
        if (record != clipInfos.end() && record->first == id)
            f(record->second);
    }
}

// Pairs each record found with its timing. Ids without a record are left out, so the result can be
// shorter than the timings, and its pointers hold only while the timings and the records do.
std::vector<std::pair<Controller::ClipInfo*, const Timeline::ClipTiming*>> Controller::recordsOf(
    const StepTimings& timings)
{
    std::vector<std::pair<ClipInfo*, const Timeline::ClipTiming*>> found;
    found.reserve(timings.size());
    auto timing = timings.begin();
    forEachClipInfo(timings, [&](ClipInfo& info) {
        // Both run in ascending id order, and f is called only for ids in the timings, so this
        // stops before the end.
        while (timing->first < info.id)
            ++timing;
        found.emplace_back(&info, &timing->second);
    });
    return found;
}

void Controller::retainClips(const StepTimings& timings)
{
    forEachClipInfo(timings, [](ClipInfo& info) { ++info.refs; });
}

// Works as releaseClip does for each id: a record goes once nothing refers to it and its clip is
// on no timeline.
void Controller::releaseClips(const StepTimings& timings)
{
    // Forgotten after the walk, which an erased record would end.
    std::vector<qint64> forgotten;
    forEachClipInfo(timings, [&forgotten](ClipInfo& info) {
        if (--info.refs <= 0 && !info.clip)
            forgotten.push_back(info.id);
    });
    // Each call sweeps the file records unless the caller holds a FileSweep, which joins them into
    // one sweep.
    for (const qint64 id : forgotten)
        forgetClip(id);
}

} // namespace State
