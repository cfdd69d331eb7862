// A view of Probe records that writes every hook and request it sees into a journal, for the view and chain tests.
#pragma once

#include "Probe.h"

#include <map>

namespace Probe {

// Names records in journal lines; contents are shown by their value.
struct Names
{
    // Keyed by address, and read when a hook runs: an object must be entered before the call that
    // triggers the hook, or its line shows "?".
    std::map<const void*, std::string> names;
    std::string operator()(const void* object) const
    {
        const auto found = names.find(object);
        return found == names.end() ? "?" : found->second;
    }
};

class RecordingView : public Message::View<Record>
{
public:
    // Agent is a virtual base, so the most derived class has to construct it here; View cannot
    // pass the name on.
    RecordingView(Journal& journal, const Names& names, std::string name, bool deletesRemoved = false)
        : Message::Details::Agent(std::move(name), false)
        , journal(journal)
        , names(names)
        , deletes(deletesRemoved)
    { }

    std::vector<Record*> requestPointers; // what the request hooks received

protected:
    void added(const Record* object) override { note("added " + names(object)); }
    void removed(const Record* object) override { note("removed " + names(object)); }
    void changed(const Record* object, const Record* old) override
    {
        note("changed " + names(object) + " old=" + std::to_string(old->value));
    }
    void changed(const Record* object, const Record* old, const Record* now) override
    {
        note("changed " + names(object) + " " + std::to_string(old->value) + "->" + std::to_string(now->value));
    }
    void addRequested(Record* object) override
    {
        // Noted before the base call, because that call takes the object and runs added and
        // changed, whose lines must follow this one.
        note("addRequested " + names(object));
        requestPointers.push_back(object);
        Message::View<Record>::addRequested(object);
    }
    void changeRequested(Record* owned, Record* value) override
    {
        // Both values are read before the base applies the change; afterwards the owned record
        // would already hold the new one, and 1->9 would read 9->9.
        note("changeRequested " + names(owned) + " " + std::to_string(owned->value) + "->"
            + std::to_string(value->value));
        requestPointers.push_back(owned);
        Message::View<Record>::changeRequested(owned, value);
    }
    void removeRequested(Record* object) override
    {
        note("removeRequested " + names(object));
        requestPointers.push_back(object);
        Message::View<Record>::removeRequested(object);
        // Deleting comes last: the base call still runs the changed and removed hooks, which read
        // the object's value.
        if (deletes)
            delete object;
    }

private:
    void note(const std::string& text) { journal(agentName() + ": " + text); }

    // Held by reference, so journal and names must outlive the view.
    Journal& journal;
    const Names& names;
    bool deletes;
};

} // namespace Probe
