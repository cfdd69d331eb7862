// The project state controller over the stand-in timeline owner, with a state record of its own and helpers that
// make edits, let the event loop run, and describe a timeline by content (clip identities change across undo).
#pragma once

#include "FakeOwner.h"

#include "logic/State/Controller.h"

#include "Connection/Synchronizer.h"
#include "State/View.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace StateTest {

// A part of the user interface: it adds a state record for the timeline, counts its Changed notifications and sends
// state requests.
class StateClient : public State::View<Timeline::Object>
{
public:
    using Record = State::Object<Timeline::Object>;

    explicit StateClient(const char* name = "Test::StateClient")
        : Message::Details::Agent(name, false)
    { }
    ~StateClient() override { detach(); }

    void attach(const Timeline::Object* timeline)
    {
        record = new Record;
        record->target = timeline;
        record->canPaste = true; // whatever the requester puts in is overwritten
        Message::View<Record>::doAdd(record, false);
    }
    void detach()
    {
        if (!record)
            return;
        Message::View<Record>::doRemove(record);
        delete record;
        record = nullptr;
    }

    void saveLoad(const Timeline::Object* timeline, int operation, const QString& path = {})
    {
        const Types::String text(path);
        publish(State::SaveLoad<Timeline::Object>(timeline, operation, path.isNull() ? nullptr : &text));
    }
    void undoRedo(const Timeline::Object* timeline, int operation)
    {
        publish(State::UndoRedo<Timeline::Object>(timeline, operation));
    }
    void copyPaste(const Timeline::Object* timeline, int operation, long long position = 0)
    {
        publish(State::CopyPaste<Timeline::Object>(timeline, operation, position));
    }
    void transaction(const Timeline::Object* timeline, int operation)
    {
        publish(State::Transaction<Timeline::Object>(timeline, operation));
    }
    // A change request on the record, which its owner drops.
    void tamper()
    {
        auto chain = stateChange(record);
        chain.value->isSaved = !record->isSaved;
    }

    Record* record = nullptr;
    int changes = 0;

protected:
    void stateChanged(const Record*, const Record*) override { ++changes; }
};

// Lets the event loop run a few passes: the deferred push of an undo step needs two.
inline void settle()
{
    for (int pass = 0; pass < 4; ++pass)
        QCoreApplication::processEvents();
}

// Selects clips as the timeline scene does.
struct Picker : Selection::View<Timeline::Clip>
{
    Picker()
        : Message::Details::Agent("Test::Picker", false)
    { }

    void show(const Timeline::Object* timeline)
    {
        std::vector<const Timeline::Clip*> now, before(shown.begin(), shown.end());
        for (const auto& entry : timeline->clips)
            now.push_back(entry.first);
        observeChanges(now.begin(), now.end(), before.begin(), before.end());
        shown.assign(now.begin(), now.end());
    }
    void pick(const Timeline::Object* timeline, std::initializer_list<const Timeline::Clip*> clips)
    {
        show(timeline);
        auto chain = selectionChange();
        for (const Timeline::Clip* clip : selection().selected)
            chain.unselect(clip);
        for (const Timeline::Clip* clip : clips)
            chain.select(clip);
    }
    std::vector<const Timeline::Clip*> shown;
};

class StateFixture : public ::testing::Test
{
public:
    StateFixture()
    {
        controller.projectsFolder = folder.path() + "/projects";
        timeline = owner.addTimeline();
        client.attach(timeline);
    }
    ~StateFixture() override { client.detach(); }

    using Edit = Message::View<Timeline::Object>::SetterChain;
    using ClipEdit = Message::View<Timeline::Clip>::SetterChain;

    Edit edit() { return static_cast<Message::View<Timeline::Object>&>(editor).change(timeline); }
    ClipEdit editClip(const Timeline::Clip* clip)
    {
        return static_cast<Message::View<Timeline::Clip>&>(editor).change(clip);
    }

    // A new clip object for a timeline change; `file` may be shared by several clips.
    Timeline::Clip* makeClip(const std::string& name, Timeline::TrackType type, const Media::File* file = nullptr)
    {
        auto* clip = new Timeline::Clip;
        clip->name = &strings.emplace_back(QString::fromStdString(name));
        clip->type = type;
        clip->file = file;
        clip->sourceDuration = 8000;
        return clip;
    }
    Media::File* makeFile(const QString& path)
    {
        auto* file = new Media::File;
        file->path = &strings.emplace_back(path);
        return file;
    }
    static Timeline::ClipTiming at(
        Timeline::TrackType track, long long start, long long duration, long long transition = 0, int level = 0)
    {
        Timeline::ClipTiming timing;
        timing.track = track;
        timing.trackLevel = level;
        timing.timestamp = start;
        timing.sourceDuration = duration;
        timing.duration = duration;
        timing.transitionDuration = transition;
        return timing;
    }

    // The clip named so on the timeline, or null.
    const Timeline::Clip* clip(const std::string& name) const
    {
        for (const auto& [each, timing] : timeline->clips) {
            if (each->name && each->name->toStdString() == name)
                return each;
        }
        return nullptr;
    }

    // The timeline by content: every clip by name with its placement, properties, file and link.
    std::string describe() const { return describe(timeline); }
    // Another timeline (one read from a file) by content, as above.
    static std::string describe(const Timeline::Object* timeline)
    {
        std::map<std::string, std::string> lines;
        for (const auto& [each, t] : timeline->clips) {
            std::ostringstream line;
            const std::string name = each->name ? each->name->toStdString() : "?";
            line << name << " track " << t.track << "/" << t.trackLevel << " at " << t.timestamp << " src "
                 << t.sourcePosition << "+" << t.sourceDuration << " dur " << t.duration << " tr "
                 << t.transitionDuration << " angle " << each->angle << " volume " << each->volume;
            if (each->file)
                line << " file " << (each->file->path ? each->file->path->toStdString() : "-");
            if (each->transition)
                line << " transition " << each->transition->id << ":" << each->transition->tag;
            if (each->overlay)
                line << " title " << each->overlay->scriptId;
            for (const Effect::Object* effect : each->effects)
                line << " effect " << effect->id;
            const auto link = timeline->links.find(each);
            if (link != timeline->links.end())
                line << " linked to " << (link->second.master->name ? link->second.master->name->toStdString() : "?")
                     << " by " << link->second.offset;
            if (each->timeline != timeline)
                line << " FOREIGN";
            lines[name + line.str()] = line.str();
        }
        std::string text;
        for (const auto& [key, line] : lines)
            text += line + "\n";
        return text;
    }

    int undoCount() const { return controller.undoStack(timeline)->count(); }

    QTemporaryDir folder;
    Connection::Synchronizer synchronizer;
    FakeOwner owner;
    State::Controller controller;
    StateClient client;
    // A view that edits as the user interface does, through change requests to the owner.
    struct Editor : Message::View<Timeline::Object>, Message::View<Timeline::Clip>
    {
        Editor()
            : Message::Details::Agent("Test::Editor", false)
        { }
    } editor;
    Timeline::Object* timeline = nullptr;
    std::list<Types::String> strings;
};

} // namespace StateTest
