#pragma once

namespace Timeline {

// The track of a clip placement and, in a clip, the kind of the clip. Stored in archives as its number.
enum TrackType : int {
    NoTrack = 0, // a new clip or placement
    VideoTrack = 1, // video and still-picture clips
    VideoAudioTrack = 2, // the sound of the video clips
    LinkedAudioTrack = 3, // audio clips that follow a video clip
    TitleTrack = 4,
    FreeAudioTrack = 5, // audio clips that follow no video clip
};

} // namespace Timeline
