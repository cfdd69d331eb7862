// The named identity under which every participant of the message framework subscribes, receives and sends.
//
// Every role (views, subscribers, publishers, selection views) derives from Agent as a virtual base, so an object that
// combines several roles has one agent and one name. The most-derived class names it:
//     Controller() : Message::Details::Agent("Timeline::Controller", true) { ... }
// An announcing agent writes "created" when constructed and "destroyed" when destroyed, both at level 25.
#pragma once

#include "Message/Details.h"

#include <sstream>
#include <string>

namespace Message {
namespace Details {

class Agent
{
public:
    const std::string& agentName() const { return name; }

    // One line: the name, ": ", then `x` as its stream operator writes it (a message or a plain text). Nothing is
    // formatted when the level's band is switched off.
    template <class X> void log(const X& x, int level) const
    {
        if (!isLogged(level))
            return;
        std::ostringstream line;
        line << name << ": " << x;
        writeLine(level, line.str());
    }

protected:
    explicit Agent(std::string agentName = {}, bool announceLifetime = false)
        : announce(announceLifetime)
        , name(std::move(agentName))
    {
        if (announce)
            log("created", 25);
    }
    ~Agent()
    {
        if (announce)
            log("destroyed", 25);
    }
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    Agent* agent() { return this; }
    const Agent* agent() const { return this; }

private:
    const bool announce;
    const std::string name;
};

} // namespace Details
} // namespace Message
