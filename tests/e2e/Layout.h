// Where things are in the main window of a first start, for the tests that click on them.
#pragma once

namespace EndToEnd {

// Where things are in the main window of a first start: its default size and layout at the top left of the screen,
// the timeline at its default scale, before any title is on it.
struct Layout
{
    // The timeline: where its time 0 is, and how many pixels a second takes.
    static int x(double seconds) { return 87 + int(seconds * 20.0); }
    // The ruler above the tracks, where a click puts the playhead.
    static constexpr int ruler = 390;
    static constexpr int videoTrack = 440;
    // The free audio track, below the video track, before any title is on the timeline.
    static constexpr int freeAudioTrack = 511;
    // The workspace's page buttons.
    static constexpr int mediaPage[2] = { 38, 33 };
    static constexpr int transitionsPage[2] = { 38, 58 };
    static constexpr int titlesPage[2] = { 38, 83 };
    // The fade category in the transitions page's category list, and the first item of a collection grid.
    static constexpr int fadeCategory[2] = { 144, 139 };
    static constexpr int firstItem[2] = { 346, 123 };
    // The name filter under the titles page's category list: the grid then shows the titles whose names hold what is
    // typed there.
    static constexpr int titleFilter[2] = { 150, 323 };
    // The media page's "Record Audio", and the voice-over page's "Start Recording", which then stops it.
    static constexpr int recordAudio[2] = { 281, 129 };
    static constexpr int startRecording[2] = { 164, 240 };
    static constexpr int stopRecording[2] = { 140, 240 };
    // The video clip properties dialog over the window: its speed slider's groove near its right end, past the handle
    // of any speed up to x2.
    static constexpr int speedSliderGrooveX = 660;
    static constexpr int speedSliderY = 294;
    // The timeline's horizontal scroll bar, on its handle while the view shows time 0.
    static constexpr int scrollBar[2] = { 46, 616 };
    // Once a title is on the timeline: its track, above the video track; in the title editor over the player, the
    // first text of the first title preset, and the editor's Apply button.
    static constexpr int titleTrack = 414;
    static constexpr int firstTitleText[2] = { 843, 173 };
    static constexpr int applyTitle[2] = { 1054, 79 };
    static constexpr int undoTitle[2] = { 1001, 79 };
    // The picture of the title editor over the player: left, top, right and bottom.
    static constexpr int titleScene[4] = { 580, 98, 1098, 320 };
};

} // namespace EndToEnd
