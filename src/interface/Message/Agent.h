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

template <class M> class Receiver;

// A receiver's entry in the list of its agent: the key of its message type and the next entry.
class ReceiverLink
{
protected:
    explicit ReceiverLink(const void* type)
        : type(type)
    { }
    ReceiverLink(const ReceiverLink&) = delete;
    ReceiverLink& operator=(const ReceiverLink&) = delete;

private:
    friend class Agent;
    const void* const type;
    ReceiverLink* next = nullptr;
};

class Agent
{
public:
    const std::string& agentName() const { return *name; }

    // One line: the name, ": ", then `x` as its stream operator writes it (a message or a plain text). Nothing is
    // formatted when the level's band is switched off.
    template <class X> void log(const X& x, int level) const
    {
        if (!isLogged(level))
            return;
        std::ostringstream line;
        line << *name << ": " << x;
        writeLine(level, line.str());
    }

protected:
    explicit Agent(const std::string& agentName = {}, bool announceLifetime = false)
        : announce(announceLifetime)
        , name(&sharedName(agentName))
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
    template <class M> friend class Receiver;

    // The receivers registered under the agent, one per message type (Receiver<M> registers itself). They are listed
    // in the agent itself: an agent takes a few message types, and a global table by agent cost a lookup far off in
    // memory for every receiver built and destroyed, which made up a sixth of closing a project of many clips.

    // The receiver of `type`, or null.
    ReceiverLink* receiverOf(const void* type) const
    {
        for (ReceiverLink* link = receivers; link; link = link->next)
            if (link->type == type)
                return link;
        return nullptr;
    }
    // Replaces the receiver of the same type registered before, if any.
    void addReceiver(ReceiverLink* receiver);
    // Only while `receiver` is the one registered for its type.
    void dropReceiver(ReceiverLink* receiver);

    // The one copy of `name` that every agent of that name shares, kept for the rest of the run. A program has a few
    // dozen names, and the engines it makes by the thousand (a clip's engine and range view, each with the owner and
    // observer agents of its views) take the name of their controller: a copy of its text each cost an allocation to
    // make and one to free, thousands of each in the undo of a deletion of many clips. Any thread.
    static const std::string& sharedName(const std::string& name);

    const bool announce;
    const std::string* const name;
    ReceiverLink* receivers = nullptr;
};

} // namespace Details
} // namespace Message
