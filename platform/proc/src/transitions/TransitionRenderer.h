// The renderers of the transition kinds: pure functions of two BGRA pictures and the progress, made from a copy of a
// transition record.
//
// Every renderer keeps to the same rules: progress 0 shows `from` and 1 shows `to`; the same inputs give the same
// picture on every call (noise is seeded by the kind, never by the clock); values from a project file are used as they
// come, with counts and sizes limited to the frame, an enumeration value without a meaning acting as the record's
// first, and no allocation that grows with a parameter.
#pragma once

#include "Pixels.h"

#include "Korrin/Proc/Settings.h"

#include <memory>
#include <string>
#include <vector>

namespace Korrin {
namespace Proc {

class TransitionRenderer
{
public:
    virtual ~TransitionRenderer() = default;
    // Writes the picture at `progress` (0 to 1) into frames.out; from, to and out have one size.
    virtual void Render(const TransitionFrames& frames, double progress) const = 0;
};

// The renderer of a transition record class; each record type has its own, defined with its kind.
template <class Record> std::unique_ptr<TransitionRenderer> MakeTransitionRenderer(const Record& record);

// One transition kind: its record's class id, and its renderer made from a record of that class (null: the record's
// defaults). A record of another class throws std::invalid_argument.
struct TransitionKind
{
    const std::string& classId;
    std::unique_ptr<TransitionRenderer> (*make)(const Settings* record);
};

// The kind of a class id, or null.
const TransitionKind* FindTransitionKind(const std::string& classId);
// The class id of every kind, in the table's order.
std::vector<std::string> TransitionClassIds();

} // namespace Proc
} // namespace Korrin
