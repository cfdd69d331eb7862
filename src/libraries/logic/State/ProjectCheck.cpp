/*
 * Decides whether a project graph that was read can be owned, and deletes read projects by the
 * same ownership rules. A check stops at the first violation and goes from the timeline's formats
 * to each clip with what it owns, then the files, the links and last everything reachable. The
 * steps share the set of owned objects and the set of files, which the clips fill, so the final
 * walk can only come after all the others. Deletion relies on single ownership: an object with two
 * owners would be deleted twice.
 */
#include "logic/State/ProjectCheck.h"

#include "Effect/Object.h"
#include "Media/File.h"
#include "Overlay/Preset.h"
#include "Timeline/Clip.h"
#include "Timeline/Object.h"
#include "Transition/Object.h"
#include "serialize/Predeclarator.h"
#include "serialize/Resolver.h"
#include "serialize/SerializerFake.h"

#include <glog/logging.h>

#include <cmath>
#include <set>

namespace State {

namespace {

bool within(long long value, long long low, long long high)
{
    return low <= value && value <= high;
}

// Zero and MAX_TIME, 3,153,600,000,000 ms, both pass. A signed 64-bit sum holds about 2.9 million
// terms of that size before it overflows.
bool isTime(long long value)
{
    return within(value, 0, ProjectCheck::MAX_TIME);
}

// Relies on NoTrack being the lowest track constant and FreeAudioTrack the highest; a constant
// added outside them would be refused. NoTrack itself passes.
bool isTrack(int value)
{
    return within(value, Timeline::NoTrack, Timeline::FreeAudioTrack);
}

// One object can have different addresses through different base classes. The cast to void yields
// the start of the complete object, so own() and heapObjects() get equal keys for it.
const void* address(const Serialize::ISerializable* object)
{
    return dynamic_cast<const void*>(object);
}

} // namespace

ProjectCheck::ProjectCheck(const Timeline::Object& project)
    : m_project(project)
{ }

bool ProjectCheck::accepts(const Serialize::ISerializable* root)
{
    // A null root fails the cast just as a root of another type does.
    const auto* project = dynamic_cast<const Timeline::Object*>(root);
    if (!project)
        return false;
    ProjectCheck check(*project);
    if (check.check())
        return true;
    LOG(WARNING) << "Project refused: " << check.m_refusal;
    return false;
}

bool ProjectCheck::check()
{
    if (!checkVideo(m_project, true) || !checkAudio(m_project))
        return false;
    // Entered as the root, which no clip or file owns, so that the walk in checkReach finds it
    // among the owned objects.
    own(&m_project);
    for (const auto& [clip, timing] : m_project.clips) {
        // Tested first because checkClip takes the clip by reference.
        if (!clip)
            return refuse("a clip of the timeline is missing");
        if (!own(clip))
            return refuse("a clip is placed twice");
        if (!checkTiming(timing) || !checkClip(*clip))
            return false;
        // A clip of a source plays it at its full length over the placement's: without either there is no speed. A
        // file whose length is unknown gives a clip of the least length, which the editing rules keep so; a longer
        // one has nothing to play.
        if (!clip->unlimitedDuration && (clip->sourceDuration == 0 || timing.sourceDuration == 0)
            && timing.duration > Timeline::Clip::MIN_DURATION)
            return refuse("a clip plays a source of no length");
    }
    // Files wait until all clips are through because several clips may play one file: the set
    // holds it once, so it is owned and checked once.
    for (const Media::File* file : m_files) {
        if (!own(file) || !checkFile(*file))
            return false;
    }
    // checkReach needs the owners complete, so it stays last; it does not run when a link was
    // refused.
    return checkLinks() && checkReach();
}

bool ProjectCheck::checkVideo(const Media::Video& format, bool timeline)
{
    const int least = timeline ? 1 : 0; // a track may leave what it does not know at 0
    if (!within(format.width, least, MAX_FRAME_SIZE) || !within(format.height, least, MAX_FRAME_SIZE))
        return refuse("a frame size is out of range");
    // The denominator must be at least 1 even for a track: 0/1 passes there as an unknown rate,
    // while 25/0 is refused for tracks and timelines alike.
    if (!within(format.frameRateN, least, MAX_RATE) || !within(format.frameRateD, 1, MAX_RATE))
        return refuse("a frame rate is out of range");
    if (!within(format.aspectX, least, MAX_RATE) || !within(format.aspectY, least, MAX_RATE))
        return refuse("a pixel aspect is out of range");
    return true;
}

bool ProjectCheck::checkAudio(const Media::Audio& format)
{
    // Unlike the video sizes, a sample rate of 0 is refused for a file's track as well as for the
    // timeline.
    if (!within(format.sampleRate, 1, MAX_RATE))
        return refuse("a sample rate is out of range");
    return true;
}

bool ProjectCheck::checkTiming(const Timeline::ClipTiming& timing)
{
    if (!isTrack(timing.track) || !within(timing.trackLevel, 0, MAX_TRACK_LEVEL))
        return refuse("a clip stands on no track");
    if (!isTime(timing.timestamp) || !isTime(timing.duration) || !isTime(timing.sourceDuration)
        || !isTime(timing.sourcePosition) || !isTime(timing.transitionDuration))
        return refuse("a placement time is out of range");
    return true;
}

bool ProjectCheck::checkClip(const Timeline::Clip& clip)
{
    // A clip may leave its timeline null; if it names one, it must be the project being checked.
    if (clip.timeline && clip.timeline != &m_project)
        return refuse("a clip names another timeline");
    if (!isTrack(clip.type) || !isTime(clip.sourceDuration))
        return refuse("a clip's type or length is out of range");
    // own() records as well as tests: the first clip to name a transition takes it, and a second
    // one naming it is refused.
    if (clip.transition && !own(clip.transition))
        return refuse("a transition belongs to two clips");
    if (clip.overlay) {
        if (!own(clip.overlay))
            return refuse("a title belongs to two clips");
        if (!checkPreset(*clip.overlay))
            return false;
    }
    // A clip may list one effect more than once, as an edit can leave it; it still owns it once.
    std::set<const Effect::Object*> effects;
    for (const Effect::Object* effect : clip.effects) {
        if (!effect)
            return refuse("an effect of a clip is missing");
        // A repeat within this clip fails the insert and skips own(): a list A, A, B takes A and B
        // once each. An effect of an earlier clip is new to this set but already owned, so it is
        // refused.
        if (effects.insert(effect).second && !own(effect))
            return refuse("an effect belongs to two clips");
    }
    if (clip.file)
        m_files.insert(clip.file);
    return true;
}

bool ProjectCheck::checkFile(const Media::File& file)
{
    const auto checkTrack = [this, &file](const Media::File::Track* track) {
        if (!track)
            return refuse("a track of a file is missing");
        if (!own(track))
            return refuse("a track belongs to two files");
        if (track->file && track->file != &file)
            return refuse("a track names another file");
        return true;
    };
    // The null test inside checkTrack must come before checkVideo, which dereferences the track.
    for (const auto* track : file.videoTracks) {
        if (!checkTrack(track) || !checkVideo(*track, false))
            return false;
    }
    for (const auto* track : file.audioTracks) {
        if (!checkTrack(track) || !checkAudio(*track))
            return false;
    }
    return true;
}

bool ProjectCheck::checkPreset(const Overlay::Preset& preset)
{
    // Once false, the flag stays false through the remaining items. A preset without items is
    // judged by its script speed alone.
    bool finite = std::isfinite(preset.scriptSpeed);
    for (const Overlay::Item& item : preset.items) {
        const Types::Transform& t = item.transform;
        for (double value :
            { item.editTime, item.textWidth, t.m11, t.m12, t.m13, t.m21, t.m22, t.m23, t.m31, t.m32, t.m33 })
            finite = finite && std::isfinite(value);
    }
    return finite || refuse("a title holds a number that is not finite");
}

bool ProjectCheck::checkLinks()
{
    for (const auto& [slave, link] : m_project.links) {
        if (!slave || !link.master || !m_project.clips.count(slave) || !m_project.clips.count(link.master))
            return refuse("a link names a clip that is not on the timeline");
        // An offset may be negative, unlike the placement times.
        if (!within(link.offset, -MAX_TIME, MAX_TIME))
            return refuse("a link offset is out of range");
    }
    return true;
}

bool ProjectCheck::checkReach()
{
    // Whatever else the timeline reaches (another timeline, a file only a track names, a clip only a link names)
    // would be owned by nobody. A file's composition describes the file and goes with it, as the media side keeps it.
    std::set<const void*> kept = m_owned;
    for (const Media::File* file : m_files) {
        if (file->composition) {
            // Each composition is walked as a root of its own, so whatever it reaches is kept too.
            // These objects go into the copy only, not into m_owned.
            for (const void* object : heapObjects(file->composition))
                kept.insert(object);
        }
    }
    for (const void* object : heapObjects(&m_project)) {
        if (!kept.count(object))
            return refuse("it holds an object that nothing owns");
    }
    return true;
}

// The walk leaves a record for each object it meets, and the resolver turns the record's id back
// into a pointer. An object held by value carries its holder's id and is left out, since it lives
// and dies with the holder and would never be found in the owned set.
std::vector<const void*> ProjectCheck::heapObjects(const Serialize::ISerializable* from)
{
    Serialize::Resolver reached;
    Serialize::Predeclarator list;
    Serialize::SerializerFake<Serialize::ISerializer> walk(reached, list);
    (walk) & from;
    std::vector<const void*> objects;
    for (const Serialize::Predeclare& record : list.predeclarations()) {
        if (record.poid == Serialize::ObjectId()) // not held by value inside another object
            objects.push_back(address(reached.find(record.oid)));
    }
    return objects;
}

bool ProjectCheck::own(const Serialize::ISerializable* object)
{
    return m_owned.insert(address(object)).second;
}

bool ProjectCheck::refuse(const char* why)
{
    // Keeps the pointer, not a copy, so the text must outlive the check, as string literals do.
    // Returning false lets callers refuse in one return statement.
    m_refusal = why;
    return false;
}

// Each clip must be non-null and listed once.
void DeleteReadClips(const std::vector<const Timeline::Clip*>& clips, const std::set<const Media::File*>& kept)
{
    std::set<const Media::File*> files;
    for (const Timeline::Clip* clip : clips) {
        // The file is noted before the clip is deleted, and the set makes sure that a file played
        // by three clips is deleted once. A kept file keeps its tracks as well.
        if (clip->file && !kept.count(clip->file))
            files.insert(clip->file);
        delete clip->transition;
        delete clip->overlay;
        // A clip may list one effect more than once.
        for (const Effect::Object* effect : std::set<const Effect::Object*>(clip->effects.begin(), clip->effects.end()))
            delete effect;
        delete clip;
    }
    for (const Media::File* file : files) {
        for (const auto* track : file->videoTracks)
            delete track;
        for (const auto* track : file->audioTracks)
            delete track;
        delete file;
    }
}

void DeleteReadProject(Timeline::Object* project)
{
    if (!project)
        return;
    std::vector<const Timeline::Clip*> clips;
    clips.reserve(project->clips.size());
    for (const auto& [clip, timing] : project->clips)
        clips.push_back(clip);
    // With nothing to keep, every file the clips play goes too.
    DeleteReadClips(clips, {});
    delete project;
}

} // namespace State
