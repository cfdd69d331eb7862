/*
 * Turns a project bundle into plain values that outlive the program's own objects, and makes long
 * projects out of short ones. Reading goes through the program's reader, copies each clip with its
 * timing into a record, sorts the records and then deletes the timeline. Writing borrows the
 * timeline it has read: it swaps in copies of one clip, writes the bundle and puts the first clips
 * back before deleting. Sorting and comparing clips rest on one shared key, so both follow the
 * same fields.
 */
#include "ProjectFile.h"

#include "logic/State/ProjectCheck.h"
// The transition kinds register their archive names where they are declared: without them every project that holds a
// transition would read as no project at all.
#include "logic/Transition/Kinds.h"
#include "serialize/Bundle.h"
#include "serialize/ObjectStorage.h"

#include "Timeline/Object.h"
#include "Timeline/TrackType.h"
#include "Types/String.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <tuple>

namespace EndToEnd {

namespace {

// The tuple holds references into the clip, so it must not outlive it. Fields compare from left to
// right: track decides first, then start, and the later ones only break ties, which keeps the
// order the same from one read to the next.
auto key(const ClipRecord& c)
{
    return std::tie(c.track, c.start, c.duration, c.source, c.transitionDuration, c.file, c.title, c.transition,
        c.transitionKind, c.titleText, c.level);
}

} // namespace

bool ClipRecord::operator<(const ClipRecord& other) const
{
    return key(*this) < key(other);
}

bool ClipRecord::operator==(const ClipRecord& other) const
{
    return key(*this) == key(other);
}

bool ProjectRecord::operator==(const ProjectRecord& other) const
{
    return read == other.read && width == other.width && height == other.height && clips == other.clips;
}

int ProjectRecord::count(int track, const QString& file) const
{
    return int(std::count_if(
        clips.begin(), clips.end(), [&](const ClipRecord& c) { return c.track == track && c.file == file; }));
}

std::vector<ClipRecord> ProjectRecord::of(int track, const QString& file) const
{
    std::vector<ClipRecord> result;
    std::copy_if(clips.begin(), clips.end(), std::back_inserter(result),
        [&](const ClipRecord& c) { return c.track == track && c.file == file; });
    return result;
}

const ClipRecord* ProjectRecord::firstTitle() const
{
    const auto title = std::find_if(clips.begin(), clips.end(), [](const ClipRecord& c) { return c.title; });
    // The pointer leads into this record's own clips, so it is valid only while the record lives
    // and its clips are not changed.
    return title == clips.end() ? nullptr : &*title;
}

ProjectRecord readProject(const QString& path)
{
    ProjectRecord project;
    Serialize::ObjectStorage storage;
    Timeline::Object* timeline = State::ReadBundleAs<Timeline::Object>(path, storage);
    if (!timeline) {
        // A missing file leaves both flags false; a file that is there but gave no timeline sets
        // refused.
        project.refused = QFileInfo::exists(path);
        return project;
    }
    project.read = true;
    project.width = timeline->width;
    project.resizeMode = timeline->resizeMode;
    project.height = timeline->height;
    for (const auto& [clip, timing] : timeline->clips) {
        ClipRecord record;
        record.track = timing.track;
        record.level = timing.trackLevel;
        record.start = timing.timestamp;
        record.duration = timing.duration;
        record.source = timing.sourcePosition;
        record.transitionDuration = timing.transitionDuration;
        if (clip->file && clip->file->path)
            record.file = *clip->file->path;
        record.title = clip->overlay != nullptr;
        if (clip->overlay) {
            // Each item adds one entry, whatever its type, so an item with empty text still leaves
            // an empty line.
            QStringList texts;
            for (const Overlay::Item& item : clip->overlay->items) {
                texts << QString::fromStdString(item.text);
                record.titleItems.push_back({ item.type, item.transform.toQTransform(), item.textWidth });
            }
            record.titleText = texts.join('\n');
        }
        record.transition = clip->transition != nullptr;
        if (clip->transition)
            record.transitionKind = QString::fromStdString(clip->transition->GetNameInArchive());
        project.clips.push_back(record);
    }
    // The timeline's map is keyed by clip pointers, so its order depends on where the clips were
    // allocated. Sorting lets two reads of the same project compare equal.
    std::sort(project.clips.begin(), project.clips.end());
    // The records hold values rather than pointers into the timeline, so it can go now.
    State::DeleteReadProject(timeline);
    return project;
}

bool writeLongProject(const QString& from, const QString& target, int clips)
{
    Serialize::ObjectStorage storage;
    Timeline::Object* timeline = State::ReadBundleAs<Timeline::Object>(from, storage);
    if (!timeline)
        return false;
    const auto first = std::find_if(timeline->clips.begin(), timeline->clips.end(),
        [](const auto& entry) { return entry.first->file && entry.second.track == Timeline::VideoTrack; });
    if (first == timeline->clips.end()) {
        State::DeleteReadProject(timeline);
        return false;
    }
    // Clearing the map drops only its entries, not the clips its keys point to. This copy keeps
    // those pointers so they can be put back.
    const std::map<const Timeline::Clip*, Timeline::ClipTiming> original = timeline->clips;
    const Timeline::Clip* model = first->first;
    // Taken by value, because clearing the map below invalidates the iterator it comes from.
    const Timeline::ClipTiming modelTiming = first->second;
    // The copies share the model's file and parts, which go with the originals.
    std::vector<std::unique_ptr<Timeline::Clip>> copies;
    timeline->clips.clear();
    timeline->links.clear();
    for (int i = 0; i < clips; ++i) {
        copies.push_back(std::make_unique<Timeline::Clip>(*model));
        Timeline::ClipTiming timing = modelTiming;
        // Piece 3 starts at 3000 and ends at 4000, where piece 4 begins. The LL makes the product
        // 64 bits wide, so a large index does not overflow an int.
        timing.timestamp = i * 1000LL;
        timing.duration = 1000;
        timing.sourcePosition = 0;
        timeline->clips[copies.back().get()] = timing;
    }
    const bool written = State::WriteBundle(target, timeline);
    // Put back before the delete, so that it works on the clips that were read. The copies belong
    // to their unique_ptrs, which free them on return.
    timeline->clips = original;
    State::DeleteReadProject(timeline);
    return written;
}

std::ostream& operator<<(std::ostream& out, const ProjectRecord& project)
{
    if (!project.read)
        return out << (project.refused ? "(a file the program's reader refused)" : "(no project)");
    out << project.width << "x" << project.height << ", " << project.clips.size() << " clips:";
    for (const ClipRecord& c : project.clips) {
        out << "\n  track " << c.track;
        if (c.level != 0)
            out << " level " << c.level;
        // Zero level and source are left out: a clip at 3000 lasting 6000 from the start of its
        // media prints "at 3000 for 6000".
        out << " at " << c.start << " for " << c.duration;
        if (c.source != 0)
            out << " from " << c.source;
        if (!c.file.isEmpty())
            out << " of " << c.file.toStdString();
        if (c.title)
            out << " (title)";
        if (c.transition)
            out << " (" << c.transitionKind.toStdString() << " " << c.transitionDuration << ")";
    }
    return out;
}

} // namespace EndToEnd
