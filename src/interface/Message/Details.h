// Non-template helpers of the message framework, defined once in Details.cpp: the log bands, the object dumps, the
// GUI-thread check and the last-resort report of a handler that threw.
#pragma once

#include <iosfwd>
#include <string>
#include <typeinfo>

namespace Serialize {
class ISerializable;
}

namespace Message {
namespace Details {

class Agent;

// Whether a line at `level` would be written; level 20 and above asks glog's verbose test for level / 10. A line
// whose band glog's least severity (--minloglevel) leaves out is not written either.
bool isLogged(int level);
// Writes one finished line in the band of its level: up to 9 WARNING, 10 to 19 INFO, 20 and above verbose (at INFO).
void writeLine(int level, const std::string& line);

// The archive engine's object dumps; each text begins with a blank.
void fullDump(std::ostream& stream, const Serialize::ISerializable* object);
void hashDump(std::ostream& stream, const Serialize::ISerializable* object);

// Debug builds stop when messages are sent or subscriptions change off the thread of the Qt application.
void checkGuiThread();

// A handler threw out of a delivery: one ERROR line, and delivery goes on with the next agent.
void reportException(const Agent& receiver, const std::type_info& message, const char* what);
// A request reached no owner: it is dropped, and one WARNING line says so.
void reportUnowned(const Agent& sender, const char* word);

} // namespace Details
} // namespace Message
