// State::ProjectCheck: whether a timeline read from a project file is one the load can own. The file is outside
// input: its object graph may be well-formed and still impossible for the model (a clip map key naming no object, one
// transition or effect owned by two clips, a clip reached only through a link, numbers no project holds). The load
// engine owns what it read by the rules below until it swaps the clips in or deletes them, so a graph that breaks them
// would be deleted twice, leaked, or overflow the model's own arithmetic. Such a graph is refused before the load
// engine takes it, and the guarded reader deletes it object by object.
//
// Ownership, as the load engine releases it: the timeline owns the clips keyed in its clip map; a clip owns its
// transition, its title preset and its effects; a media file (shared by the clips that play it) owns its tracks.
// Every object the timeline reaches must be owned exactly once under these rules; a file's composition goes with the
// file.
#pragma once

#include "serialize/ISerializable.h"

#include <set>
#include <vector>

namespace Media {
class Audio;
class File;
class Video;
} // namespace Media

namespace Overlay {
class Preset;
}

namespace Timeline {
class Clip;
class ClipTiming;
class Object;
} // namespace Timeline

namespace State {

class ProjectCheck
{
public:
    // Times (milliseconds) of a placement or a source: a century leaves every sum of a few of them far from overflow.
    static constexpr long long MAX_TIME = 100LL * 365 * 24 * 3600 * 1000;
    static constexpr int MAX_TRACK_LEVEL = 1000000;
    static constexpr int MAX_FRAME_SIZE = 65536;
    static constexpr int MAX_RATE = 1000000; // frame-rate and aspect terms, audio sample rate

    // True when the root is a timeline the load can own; otherwise logs why at WARNING.
    static bool accepts(const Serialize::ISerializable* root);

private:
    explicit ProjectCheck(const Timeline::Object& project);

    bool check();
    bool checkVideo(const Media::Video& format, bool timeline);
    bool checkAudio(const Media::Audio& format);
    bool checkTiming(const Timeline::ClipTiming& timing);
    bool checkClip(const Timeline::Clip& clip);
    bool checkFile(const Media::File& file);
    bool checkPreset(const Overlay::Preset& preset);
    bool checkLinks();
    bool checkReach();
    // The objects the walk from `from` meets that are not held by value inside another: what must have an owner.
    static std::vector<const void*> heapObjects(const Serialize::ISerializable* from);
    // Takes the object into the set of owned objects; false when something owns it already.
    bool own(const Serialize::ISerializable* object);
    bool refuse(const char* why);

    const Timeline::Object& m_project;
    std::set<const void*> m_owned; // most-derived addresses
    std::set<const Media::File*> m_files;
    const char* m_refusal = nullptr;
};

// Deletes a timeline read from a project file and everything it owns by the rules above; null does nothing.
void DeleteReadProject(Timeline::Object* project);
// Deletes clips of a read project, with what they own and the files they play but those of `kept`.
void DeleteReadClips(const std::vector<const Timeline::Clip*>& clips, const std::set<const Media::File*>& kept);

} // namespace State
