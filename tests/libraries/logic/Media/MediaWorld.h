// The real media side: executor factory, task runner and media controller, as start-up makes them, and a view that
// adds files the way the timeline does and writes down every announcement about files, formats and compositions.
#pragma once

#include "../Core/GeneratedMedia.h"
#include "../Task/TaskFixtures.h"

#include "logic/Core/ExecutorFactory.h"
#include "logic/Media/Controller.h"
#include "logic/Task/Controller.h"

#include "Composition/ViewBases.h"
#include "Media/View.h"

#include <memory>
#include <string>
#include <vector>

namespace MediaTest {

// Adds files and records, in order, what it hears: "video", "audio", "range", "composition" added or removed, and
// "opened", "closed", "failed" and "removed" of files. Each record type is heard on its own, in the order the owner
// announces it (no view that follows a composition's members).
class Watcher : public Media::View<Media::File>,
                public Media::View<Media::Video>,
                public Media::View<Media::Audio>,
                public Composition::RangeView,
                public Composition::CompositionView
{
public:
    Watcher()
        : Message::Details::Agent("MediaTest::Watcher", false)
    {
        Message::View<Media::File>::observeAllNewObjects(true);
        Message::View<Media::Video>::observeAllNewObjects(true);
        Message::View<Media::Audio>::observeAllNewObjects(true);
        Message::View<Composition::Range>::observeAllNewObjects(true);
        Message::View<Composition::Object>::observeAllNewObjects(true);
    }

    // A new file with the path and `isOpening`, handed to the media side; the string is the caller's and may go
    // right after.
    const Media::File* add(const std::string& path)
    {
        auto* file = new Media::File();
        const Types::String text = QString::fromStdString(path);
        file->path = &text;
        file->isOpening = true;
        {
            auto chain = fileAdd(file);
        }
        return file;
    }
    void remove(const Media::File* file) { Message::View<Media::File>::doRemove(file); }

    std::vector<std::string> events;
    int fileChanges = 0; // every change of a file announced, whatever it changed

protected:
    using Media::View<Media::File>::fileChanged;
    void fileChanged(const Media::File* file, const Media::File* from, const Media::File* to) override
    {
        ++fileChanges;
        Media::View<Media::File>::fileChanged(file, from, to);
    }
    void videoAdded(const Media::Video*) override { events.push_back("video"); }
    void audioAdded(const Media::Audio*) override { events.push_back("audio"); }
    void rangeAdded(const Composition::Range*) override { events.push_back("range"); }
    void compositionAdded(const Composition::Object*) override { events.push_back("composition"); }
    void videoRemoved(const Media::Video*) override { events.push_back("-video"); }
    void audioRemoved(const Media::Audio*) override { events.push_back("-audio"); }
    void rangeRemoved(const Composition::Range*) override { events.push_back("-range"); }
    void compositionRemoved(const Composition::Object*) override { events.push_back("-composition"); }
    void fileOpened(const Media::File*) override { events.push_back("opened"); }
    void fileClosed(const Media::File*) override { events.push_back("closed"); }
    void fileFailed(const Media::File*) override { events.push_back("failed"); }
    void fileRemoved(const Media::File*) override { events.push_back("removed"); }
};

struct MediaWorld
{
    MediaWorld()
        : media(&factory, &factory, &factory)
    {
        GeneratedMedia::initialiseCore();
        QObject::connect(&tasks, &Task::Controller::isIdle, [this] { tasksIdle = true; });
        QObject::connect(&tasks, &Task::Controller::isBusy, [this] { tasksIdle = false; });
        QObject::connect(&media, &Media::Controller::isBusy, [this] { mediaSignals.push_back("busy"); });
        QObject::connect(&media, &Media::Controller::isIdle, [this] { mediaSignals.push_back("idle"); });
    }

    // Runs the event loop until the file has opened or failed.
    bool settle(const Media::File* file)
    {
        return TaskTest::waitUntil([file] { return !file->isOpening; });
    }
    // Runs the event loop until no task is left (finished ones reaped too).
    bool drain()
    {
        if (!TaskTest::waitUntil([this] { return tasksIdle; }))
            return false;
        TaskTest::waitUntil([] { return false; }, 20); // the deferred reaping
        return true;
    }

    Core::ExecutorFactory factory;
    Task::Controller tasks;
    Media::Controller media;
    Watcher watcher;
    bool tasksIdle = true;
    std::vector<std::string> mediaSignals;
};

} // namespace MediaTest
