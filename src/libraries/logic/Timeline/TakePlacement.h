// Where a voice-over take goes on the timeline: from the movie time its recording started at. It keeps its own length
// when it fits the movie time it was made over; a take that came out longer (the movie played slower than real time
// while it was spoken) spans the movie time from its start to where it was stopped, so that what was said lines up
// with what was shown.
#pragma once

namespace Timeline {

// How much longer than the movie time it covered a take may be and keep its length: the recording starts and stops a
// little after the movie does.
constexpr long long kTakeSlackMs = 100;

// The length on the timeline of a take of `takeMs` recorded over `coveredMs` of movie (0 or less: not known).
long long takeLength(long long takeMs, long long coveredMs);

} // namespace Timeline
