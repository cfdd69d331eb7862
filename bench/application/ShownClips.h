// Whether the program's timeline shows clips, told from the screen's pixels as a user sees them, on a connection of its
// own to the X server named by DISPLAY (nothing is asked of the program). The tracks of the main window of a first
// start (its default size and layout, at the top left of a screen with no window manager) are read: a clip is drawn
// in its theme colour (its frame around the thumbnail, the strip of its linked sound), which nothing else on the tracks
// has, so an empty timeline shows none of those colours and a timeline with clips shows many. The colours are read
// from the theme's style sheet (each clip kind's `qproperty-...Clip...Bg`, every state of it).
#pragma once

#include <QProcess>
#include <QString>

#include <vector>

struct _XDisplay;

class ShownClips
{
public:
    // `styleSheet`: the style sheet of the theme the program paints with.
    explicit ShownClips(const QString& styleSheet);
    ~ShownClips();
    ShownClips(const ShownClips&) = delete;
    ShownClips& operator=(const ShownClips&) = delete;

    // Empty when the pixels can be read; else why not.
    QString missing() const { return reason; }
    // Whether the tracks show clips now.
    bool now() const;
    // Reads the tracks every 5 ms until they show clips, the program ended or `ms` went by; whether they showed clips.
    bool waitFor(const QProcess& program, int ms) const;

private:
    _XDisplay* display = nullptr;
    std::vector<unsigned long> colours; // 0xRRGGBB, sorted
    QString reason;
};
