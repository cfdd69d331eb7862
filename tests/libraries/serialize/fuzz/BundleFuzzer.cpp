// Feeds arbitrary bytes to the project load as a project file from disk: the bundle reader with any root, then the
// whole load road with the model's classes (the project state controller's load engine, which probes the version
// first, and the check of the graph it read), finished or aborted as the input's last byte says. Each input costs
// one read of each kind, no more: the rate of inputs decides how deep a fuzzing run gets.

#include "FuzzSupport.h"

#include "FakeOwner.h"

#include "logic/State/Controller.h"

#include "Connection/Synchronizer.h"
#include "State/View.h"
#include "serialize/Bundle.h"
#include "serialize/ObjectStorage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <glog/logging.h>

#include <cstddef>
#include <cstdint>

namespace {

// The main window's side of a load: it requests it and answers the record it gets.
class Client : public State::View<Timeline::Object>, public State::LoadStateView<Timeline::Object>
{
public:
    Client()
        : Message::Details::Agent("Fuzz::Client", false)
    {
        Message::View<State::LoadState<Timeline::Object>>::observeAllNewObjects(true);
    }
    void load(const Timeline::Object* timeline, const QString& path, bool abort)
    {
        const Types::String text(path);
        publish(State::SaveLoad<Timeline::Object>(timeline, State::SaveLoad<Timeline::Object>::Load, &text));
        // The file is read on a thread of the load's own; its findings come back through the event loop.
        while (open && !open->isStarted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (open) {
            auto chain = loadStateChange(open);
            chain.value->isAborted = abort;
            chain.value->isFinished = true;
        }
        for (int pass = 0; pass < 4 && open; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    const State::LoadState<Timeline::Object>* open = nullptr;

protected:
    void loadStateAdded(const State::LoadState<Timeline::Object>* record) override { open = record; }
    void loadStateRemoved(const State::LoadState<Timeline::Object>*) override { open = nullptr; }
};

// One project the loads go into, kept for the whole run.
struct World
{
    World()
    {
        controller.projectsFolder = folder.path() + "/projects";
        timeline = owner.addTimeline();
    }

    QTemporaryDir folder;
    Connection::Synchronizer synchronizer;
    StateTest::FakeOwner owner;
    State::Controller controller;
    Client client;
    Timeline::Object* timeline = nullptr;
};

World* world = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SerializeFuzz::startApplication();
    FLAGS_minloglevel = google::GLOG_ERROR; // every refused file is logged at WARNING
    world = new World; // lives until the process ends
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QString const path = world->folder.filePath(QStringLiteral("fuzz.zvrj"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<char const*>(data), static_cast<qint64>(size));
    }
    {
        Serialize::ObjectStorage storage;
        SerializeFuzz::deleteGraph(
            State::ReadBundle(path, storage, [](Serialize::ISerializable const*) { return true; }));
    }
    bool const abort = size > 0 && (data[size - 1] & 1) != 0;
    world->client.load(world->timeline, path, abort);
    return 0;
}
