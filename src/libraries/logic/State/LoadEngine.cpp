#include "logic/State/LoadEngine.h"
#include "logic/State/ProjectCheck.h"

#include "serialize/Bundle.h"
#include "serialize/ObjectStorage.h"

#include "Korrin/Core/ThreadName.h"

#include <QFileInfo>
#include <QMetaObject>

#include <glog/logging.h>

#include <exception>
#include <set>
#include <vector>

namespace State {

// What the reading thread makes from the file. The thread works on its own copy of the path and sets the target into
// the clips read without reading it.
struct Controller::LoadEngine::Read
{
    QString path;
    const Timeline::Object* target = nullptr;
    int version = 0;
    Timeline::Object* loaded = nullptr;
    std::map<Timeline::Clip*, Timeline::ClipTiming> clips;
    std::vector<QString> missing; // media paths not found, each once, in the order of the clips
    Serialize::ObjectStorage storage;

    void run();
};

void Controller::LoadEngine::Read::run()
{
    version = GetBundleVersion(path);
    if (version < GetSupportedMinVersion() || version > GetSupportedMaxVersion())
        return;
    // A damaged or foreign file, or a graph this engine could not own, reads as nothing and deletes whatever it
    // created.
    loaded = dynamic_cast<Timeline::Object*>(ReadBundle(path, storage, &ProjectCheck::accepts));
    if (!loaded)
        return;
    // Thousands of clips play a few files: each file is looked for once.
    std::set<const Media::File*> files;
    std::set<QString> paths;
    for (const auto& [clip, timing] : loaded->clips) {
        auto* owned = const_cast<Timeline::Clip*>(clip);
        clips.emplace(owned, timing);
        owned->timeline = target;
        if (!clip->file || !clip->file->path || !files.insert(clip->file).second)
            continue;
        const QString& filePath = *clip->file->path;
        if (paths.insert(filePath).second && !QFileInfo::exists(filePath))
            missing.push_back(filePath);
    }
}

Controller::LoadEngine::LoadEngine(Controller& controller, const Timeline::Object* target, const Types::String& path)
    : Message::Details::Agent(controller.agentName(), false)
    , QObject(&controller)
    , controller(controller)
    , path(path)
    , target(target)
    , read(std::make_unique<Read>())
{
    controller.loads.append(this);
    {
        LoadView::SetterChain chain(this, &loadState, true);
        chain.value->target = target;
        chain.value->path = &this->path;
    }
    read->path = QString(path);
    read->target = target;
    // The thread touches nothing but the read until it ends; the engine waits for it before it goes.
    reader = std::thread([this, work = read.get()] {
        Korrin::Core::NameThisThread("project-read");
        try {
            work->run();
        } catch (const std::exception& error) {
            LOG(ERROR) << "State::Controller: reading " << work->path.toStdString() << " failed: " << error.what();
            DeleteReadProject(work->loaded);
            work->loaded = nullptr;
            work->clips.clear();
            work->missing.clear();
        }
        QMetaObject::invokeMethod(
            this, [this] { readBack(); }, Qt::QueuedConnection);
    });
}

bool Controller::LoadEngine::reads(const Timeline::Object* timeline) const
{
    return timeline == target && !loadState.isStarted && !loadState.isAborted;
}

void Controller::LoadEngine::abandon()
{
    joinRead();
    loadState.isAborted = true;
}

void Controller::LoadEngine::supersede()
{
    if (loadState.isStarted || loadState.isAborted)
        return;
    LoadView::SetterChain chain(this, &loadState);
    chain.value->isAborted = true;
}

void Controller::LoadEngine::joinRead()
{
    if (reader.joinable())
        reader.join();
}

void Controller::LoadEngine::readBack()
{
    joinRead();
    const bool failed = read->version < GetSupportedMinVersion() || read->version > GetSupportedMaxVersion();
    std::map<const Types::String*, const Types::String*> missing;
    for (const QString& each : read->missing) {
        const auto entry = updatedPaths.emplace(each, Types::String("")).first;
        missing.emplace(&entry->first, nullptr);
    }
    {
        LoadView::SetterChain chain(this, &loadState);
        chain.value->isStarted = true;
        chain.value->isFailed = read->loaded == nullptr;
        chain.value->isObsolete = failed && read->version == 1;
        chain.value->isNewer = failed && read->version > GetSupportedMaxVersion();
        chain.value->invalidPath2updatedPath = std::move(missing);
    }
    // An answer that came while the file was read ends the load now.
    if (loadState.isFinished || loadState.isAborted)
        deleteLater();
}

void Controller::LoadEngine::changeRequested(
    State::LoadState<Timeline::Object>* current, State::LoadState<Timeline::Object>* requested)
{
    // Only the answers are taken from a request: the engine's own findings stay as they are.
    State::LoadState<Timeline::Object> next(*current);
    for (const auto& [key, value] : requested->invalidPath2updatedPath) {
        if (!key)
            continue;
        const auto entry = updatedPaths.find(Types::String(*key));
        if (entry == updatedPaths.end())
            continue;
        if (value) {
            if (value != &entry->second)
                entry->second = *value;
            next.invalidPath2updatedPath[&entry->first] = &entry->second;
        }
    }
    // While the file is read the engine only notes the end: it goes once the read is back.
    if (current->isStarted
        && ((!current->isFinished && requested->isFinished) || (!current->isAborted && requested->isAborted)))
        deleteLater();
    next.isFinished = next.isFinished || requested->isFinished;
    next.isAborted = next.isAborted || requested->isAborted;
    LoadView::changeRequested(current, &next);
}

Controller::LoadEngine::~LoadEngine()
{
    joinRead();
    if (loadState.isStarted && loadState.isFinished && !loadState.isFailed && !loadState.isAborted && read->loaded
        && controller.engine(target))
        complete();
    else
        discard();
    LoadView::doRemove(&loadState);
    controller.loads.removeOne(this);
}

void Controller::LoadEngine::complete()
{
    // The files read with the project count as opened: the media side takes them as they are.
    for (const auto& [clip, timing] : read->clips) {
        if (auto* file = const_cast<Media::File*>(clip->file); file && file->path) {
            file->isOpening = true;
            file->isOpened = true;
            file->isFailed = false;
        }
    }
    std::map<const Timeline::Clip*, Types::String> names; // until the swap has copied them
    std::set<Media::File*> relocated;
    bool found = false; // a file at a new place
    for (const auto& [clip, timing] : read->clips) {
        auto* file = const_cast<Media::File*>(clip->file);
        if (!file || !file->path || relocated.count(file))
            continue;
        const auto entry = updatedPaths.find(Types::String(*file->path));
        if (entry == updatedPaths.end())
            continue;
        relocated.insert(file);
        found = found || (!entry->second.isEmpty() && entry->second != entry->first);
        if (!entry->second.isEmpty()) {
            for (const auto& [user, userTiming] : read->clips) {
                if (user->file == file) {
                    names[user] = QFileInfo(entry->second).fileName();
                    user->name = &names[user];
                }
            }
        }
        file->path = &entry->second;
    }
    controller.load(target, path, read->loaded, found);
    delete read->loaded;
    read->loaded = nullptr;
}

void Controller::LoadEngine::discard()
{
    // The clips read are still the ones the read timeline holds: they go with it.
    DeleteReadProject(read->loaded);
    read->loaded = nullptr;
}

} // namespace State
