#pragma once

#include "logic/Overlay/TitleOverlayProvider.h"

class QObject;

// The time arithmetic that title scripts and roles share, and the wiring of items to the time line.
namespace TitleTime {

// A speed a title can play at: a finite number above 0; anything else plays at 1.
bool isValidSpeed(double speed);
double validSpeed(double speed);

// A millisecond count computed in double, truncated toward zero and kept inside the 32-bit range.
int truncate(double ms);

// The length of the range, end - start; an inverted range has length 0.
int rangeLength(const TitleOverlayProvider::SceneTiming& timing);

// The range played at the timing's speed: trunc(length / speed).
int scaledLength(const TitleOverlayProvider::SceneTiming& timing);

// A derived time: `from` plus `offset` played at the timing's speed.
int offset(int from, double offset, const TitleOverlayProvider::SceneTiming& timing);

// Shows the item only over [start, end) of the time line: a visibility switch, a child of the item, set to the line's
// current time now and whenever the line moves.
void showOnlyDuring(QObject* item, int start, int end, const QTimeLine* timeline);

// Plays the animation at the time line's time relative to start, held at 0 before start and at its end after end;
// the animation becomes a child of the item's wrapper, and it is put at the line's current time now.
Korrin::Util::TimelineAnimationWrapper* driveByTimeLine(
    QAbstractAnimation* animation, QObject* item, int start, int end, const QTimeLine* timeline);

} // namespace TitleTime
