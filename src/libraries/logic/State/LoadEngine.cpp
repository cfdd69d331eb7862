#include "logic/State/LoadEngine.h"
#include "logic/State/ProjectCheck.h"

#include "serialize/Bundle.h"

#include <QFileInfo>

#include <glog/logging.h>

#include <set>

namespace State {

Controller::LoadEngine::LoadEngine(Controller& controller, const Timeline::Object* target, const Types::String& path)
    : Message::Details::Agent(controller.agentName(), false)
    , QObject(&controller)
    , controller(controller)
    , path(path)
    , target(target)
{
    controller.loads.append(this);
    const int version = GetBundleVersion(path);
    if (version < GetSupportedMinVersion() || version > GetSupportedMaxVersion()) {
        loadState.isFailed = true;
        loadState.isObsolete = version == 1;
        loadState.isNewer = version > GetSupportedMaxVersion();
    } else {
        // A damaged or foreign file, or a graph this engine could not own, reads as nothing and deletes whatever it
        // created.
        loaded = dynamic_cast<Timeline::Object*>(ReadBundle(path, storage, &ProjectCheck::accepts));
        loadState.isFailed = loaded == nullptr;
    }
    if (loaded) {
        for (const auto& [clip, timing] : loaded->clips)
            loadedClips.emplace(const_cast<Timeline::Clip*>(clip), timing);
        for (const auto& [clip, timing] : loadedClips) {
            clip->timeline = target;
            if (!clip->file || !clip->file->path || QFileInfo::exists(*clip->file->path))
                continue;
            const auto entry = updatedPaths.emplace(*clip->file->path, Types::String("")).first;
            loadState.invalidPath2updatedPath.emplace(&entry->first, nullptr);
        }
    }
    LoadView::SetterChain chain(this, &loadState, true);
    chain.value->target = target;
    chain.value->path = &this->path;
    chain.value->isStarted = true;
}

void Controller::LoadEngine::abandon()
{
    loadState.isAborted = true;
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
    if ((!current->isFinished && requested->isFinished) || (!current->isAborted && requested->isAborted))
        deleteLater();
    next.isFinished = next.isFinished || requested->isFinished;
    next.isAborted = next.isAborted || requested->isAborted;
    LoadView::changeRequested(current, &next);
}

Controller::LoadEngine::~LoadEngine()
{
    if (loadState.isFinished && !loadState.isFailed && !loadState.isAborted && loaded && controller.engine(target))
        complete();
    else
        discard();
    LoadView::doRemove(&loadState);
    controller.loads.removeOne(this);
}

void Controller::LoadEngine::complete()
{
    // The files read with the project count as opened: the media side takes them as they are.
    for (const auto& [clip, timing] : loadedClips) {
        if (auto* file = const_cast<Media::File*>(clip->file); file && file->path) {
            file->isOpening = true;
            file->isOpened = true;
            file->isFailed = false;
        }
    }
    std::map<const Timeline::Clip*, Types::String> names; // until the swap has copied them
    std::set<Media::File*> relocated;
    bool found = false; // a file at a new place
    for (const auto& [clip, timing] : loadedClips) {
        auto* file = const_cast<Media::File*>(clip->file);
        if (!file || !file->path || relocated.count(file))
            continue;
        const auto entry = updatedPaths.find(Types::String(*file->path));
        if (entry == updatedPaths.end())
            continue;
        relocated.insert(file);
        found = found || (!entry->second.isEmpty() && entry->second != entry->first);
        if (!entry->second.isEmpty()) {
            for (const auto& [user, userTiming] : loadedClips) {
                if (user->file == file) {
                    names[user] = QFileInfo(entry->second).fileName();
                    user->name = &names[user];
                }
            }
        }
        file->path = &entry->second;
    }
    controller.load(target, path, loaded, found);
    delete loaded;
    loaded = nullptr;
}

void Controller::LoadEngine::discard()
{
    // The clips read are still the ones the read timeline holds: they go with it.
    DeleteReadProject(loaded);
    loaded = nullptr;
}

} // namespace State
