#pragma once

// The custom messages about a timeline: requests for the edits that need the timeline controller's own knowledge
// (opening media files, making clips, splitting), and its notification while files are being added. They are sent
// through a Message::Publisher (Timeline::View carries one for the requests) and handled by the controller that owns
// the addressed timeline, before the send returns. Times are milliseconds.

#include "Message/Types.h"
#include "Timeline/Object.h"

#include <map>
#include <utility>

namespace Types {
class String;
} // namespace Types

namespace Timeline {

// Add one media file to a timeline as clips. `path` needs to stay valid only while the request is delivered.
struct FileAddRequest : Message::Types::Message<Object>
{
    FileAddRequest(const Object* timeline, const Types::String* path, long long position)
        : Message { timeline }
        , timeline(timeline)
        , path(path)
        , position(position)
    { }
    const Object* timeline;
    const Types::String* path;
    long long position; // wanted start; negative: at the end of the track
};

// Stop adding every media file that is still pending, of any timeline.
struct FileAddCancelRequest : Message::Types::Message<Object>
{
    explicit FileAddCancelRequest(const Object* timeline)
        : Message { timeline }
        , timeline(timeline)
    { }
    const Object* timeline;
};

// Add a title clip made from a preset. The receiver takes the preset over; a null preset changes nothing.
struct TitleAddRequest : Message::Types::Message<Object>
{
    TitleAddRequest(const Object* timeline, Overlay::Preset* preset, long long position, long long duration,
        TrackType track = TitleTrack)
        : Message { timeline }
        , timeline(timeline)
        , preset(preset)
        , position(position)
        , duration(duration)
        , track(track)
    { }
    const Object* timeline;
    Overlay::Preset* preset;
    long long position;
    long long duration;
    TrackType track;
};

// Split clips, each at its offset from the clip's own start.
struct SplitRequest : Message::Types::Message<Object>
{
    SplitRequest(const Object* timeline, std::map<const Clip*, long long> offsets)
        : Message { timeline }
        , timeline(timeline)
        , offsets(std::move(offsets))
    { }
    const Object* timeline;
    std::map<const Clip*, long long> offsets;
};

// Put a transition at the end of a clip of the video track. The receiver takes the transition over: it attaches it
// or deletes it.
struct TransitionAddRequest : Message::Types::Message<Object>
{
    TransitionAddRequest(const Object* timeline, const Clip* clip, Transition::Object* transition, long long duration)
        : Message { timeline }
        , timeline(timeline)
        , clip(clip)
        , transition(transition)
        , duration(duration)
    { }
    const Object* timeline;
    const Clip* clip;
    Transition::Object* transition;
    long long duration;
};

// Add a media file as clips on a given track and level (a finished voice-over recording). `path` needs to stay valid
// only while the request is delivered.
struct ClipAddRequest : Message::Types::Message<Object>
{
    ClipAddRequest(
        const Object* timeline, const Types::String* path, TrackType track, int level, long long position, bool select)
        : Message { timeline }
        , timeline(timeline)
        , path(path)
        , track(track)
        , level(level)
        , position(position)
        , select(select)
    { }
    const Object* timeline;
    const Types::String* path;
    TrackType track;
    int level;
    long long position; // negative: at the end of the track
    bool select; // select the new clips once they exist
};

// Keep the timeline's composition as it is while clips only come into the timeline (`hold`), or bring it in step
// again (`!hold`): a project opened in slices gets its composition once, whole, instead of one rebuild of it and of
// every stream made from it per slice. A change that takes clips out brings it in step at once, held or not.
struct CompositionHoldRequest : Message::Types::Message<Object>
{
    CompositionHoldRequest(const Object* timeline, bool hold)
        : Message { timeline }
        , timeline(timeline)
        , hold(hold)
    { }
    const Object* timeline;
    bool hold;
};

// A file of a pending add has been accepted by the media side.
struct FileAddingNotification : Message::Types::Message<Object>
{
    FileAddingNotification(const Object* timeline, const Media::File* file)
        : Message { timeline }
        , timeline(timeline)
        , file(file)
    { }
    const Object* timeline;
    const Media::File* file;
};

} // namespace Timeline
