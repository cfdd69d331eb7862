#pragma once

#include <QString>

// Looks at the shared-memory segments of other processes without disturbing them. QSharedMemory's own attach and
// detach take the segment's lock semaphore (creating and later removing it when it is missing) and remove a segment
// that nobody else is attached to, so a test that polls with them can remove a segment that a program under test is
// creating at that very moment. These probes only read.
namespace SegmentProbe {

// Whether a segment named key exists.
bool exists(const QString& key);

// The process id stored in the first 8 bytes of the segment named key; 0 when there is no such segment.
qint64 processId(const QString& key);

// Polls until the segment named key holds pid (0: until there is no holder); false when timeoutMs passed first.
bool waitForProcessId(const QString& key, qint64 pid, int timeoutMs);

// Polls until exists(key) equals expected; false when timeoutMs passed first.
bool waitForExistence(const QString& key, bool expected, int timeoutMs);

} // namespace SegmentProbe
