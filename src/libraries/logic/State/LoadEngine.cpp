#include "logic/State/LoadEngine.h"
#include "logic/State/Engine.h"
#include "logic/State/ProjectCheck.h"

#include "serialize/Bundle.h"
#include "serialize/ObjectStorage.h"

#include "Korrin/Core/ThreadName.h"

#include "Types/Membership.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

#include <glog/logging.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <set>
#include <unordered_map>
#include <utility>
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
    // The order the clips come in and the end of each slice in it; one slice for a timeline of up to twice
    // `sliceClips` clips.
    std::size_t sliceClips = 0;
    std::vector<const Timeline::Clip*> order;
    std::vector<std::size_t> sliceEnds;
    std::unordered_map<const Timeline::Clip*, std::size_t> position; // in `order`, of a load in slices

    void run();
    void plan();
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
    plan();
}

void Controller::LoadEngine::Read::plan()
{
    order.reserve(loaded->clips.size());
    if (loaded->clips.size() <= 2 * sliceClips) {
        for (const auto& [clip, timing] : loaded->clips)
            order.push_back(clip);
        sliceEnds.push_back(order.size());
        return;
    }
    // Each slice leaves a timeline the edit rules keep as it is: the video track packed from its start, every clip
    // linked to a video clip there with its master. The clips of the other tracks that follow no video clip come last.
    std::map<const Timeline::Clip*, std::vector<const Timeline::Clip*>> slaves;
    for (const auto& [slave, link] : loaded->links) {
        const auto master = loaded->clips.find(link.master);
        if (master != loaded->clips.end() && master->second.track == Timeline::VideoTrack && loaded->clips.count(slave)
            && loaded->clips.at(slave).track != Timeline::VideoTrack)
            slaves[link.master].push_back(slave);
    }
    std::set<const Timeline::Clip*> placed;
    const auto close = [this] {
        if (order.size() - (sliceEnds.empty() ? 0 : sliceEnds.back()) >= sliceClips)
            sliceEnds.push_back(order.size());
    };
    for (const auto& [start, clip] : loaded->trackTiming(Timeline::VideoTrack)) {
        order.push_back(clip);
        placed.insert(clip);
        if (const auto linked = slaves.find(clip); linked != slaves.end()) {
            for (const Timeline::Clip* slave : linked->second) {
                order.push_back(slave);
                placed.insert(slave);
            }
        }
        close();
    }
    for (const auto& [clip, timing] : loaded->clips) {
        if (placed.count(clip))
            continue;
        order.push_back(clip);
        close();
    }
    if (sliceEnds.empty() || sliceEnds.back() != order.size())
        sliceEnds.push_back(order.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        position.emplace(order[i], i);
}

Controller::LoadEngine::LoadEngine(Controller& controller, const Timeline::Object* target, const Types::String& path)
    : Message::Details::Agent(controller.agentName(), false)
    , QObject(&controller)
    , controller(controller)
    , path(path)
    , target(target)
    , read(std::make_unique<Read>())
    , nextSlice(this, &LoadEngine::bringNext, 0)
{
    controller.loads.append(this);
    {
        LoadView::SetterChain chain(this, &loadState, true);
        chain.value->target = target;
        chain.value->path = &this->path;
    }
    read->path = QString(path);
    read->target = target;
    read->sliceClips = std::max<std::size_t>(controller.loadSliceClips, 1);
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
            work->order.clear();
            work->sliceEnds.clear();
            work->position.clear();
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
    if (loadState.isFinished || loadState.isAborted) {
        stage = Stage::Proceeding;
        QTimer::singleShot(0, this, [this] { proceed(); });
    }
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
    // While the file is read the engine only notes the end: it goes on once the read is back.
    const bool ends = (!current->isFinished && requested->isFinished) || (!current->isAborted && requested->isAborted);
    if (current->isStarted && ends && stage == Stage::Waiting) {
        stage = Stage::Proceeding;
        QTimer::singleShot(0, this, [this] { proceed(); });
    } else if (stage == Stage::Bringing && !current->isAborted && requested->isAborted) {
        // Nobody waits for the rest any more (the window goes): the slices to come are dropped.
        end();
    }
    next.isFinished = next.isFinished || requested->isFinished;
    next.isAborted = next.isAborted || requested->isAborted;
    LoadView::changeRequested(current, &next);
}

Controller::LoadEngine::~LoadEngine()
{
    joinRead();
    release();
    discard();
    LoadView::doRemove(&loadState);
    controller.loads.removeOne(this);
}

bool Controller::LoadEngine::bringsIn(const Timeline::Object* timeline) const
{
    return stage == Stage::Bringing && timeline == target;
}

void Controller::LoadEngine::proceed()
{
    if (stage != Stage::Proceeding)
        return;
    if (!loadState.isFinished || loadState.isFailed || loadState.isAborted || !read->loaded
        || !controller.engine(target) || !complete()) {
        end();
        return;
    }
    if (slice >= read->sliceEnds.size()) {
        end();
        return;
    }
    stage = Stage::Bringing;
    nextSlice.post();
}

bool Controller::LoadEngine::complete()
{
    // The files read with the project count as opened: the media side takes them as they are.
    for (const auto& [clip, timing] : read->clips) {
        if (auto* file = const_cast<Media::File*>(clip->file); file && file->path) {
            file->isOpening = true;
            file->isOpened = true;
            file->isFailed = false;
        }
    }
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
    std::map<const Timeline::Clip*, Timeline::ClipTiming> clips;
    std::map<const Timeline::Clip*, Timeline::Link> links;
    if (read->sliceEnds.size() == 1) {
        // All at once: the timeline read as it is.
        clips.insert(read->loaded->clips.begin(), read->loaded->clips.end());
        links = read->loaded->links;
        given = read->order.size();
    } else {
        gather(read->sliceEnds.front(), clips, links);
    }
    bringing = true;
    holding = read->sliceEnds.size() > 1;
    const bool opened = controller.load(target, path, read->loaded, found, clips, links, holding);
    bringing = false;
    ++slice;
    return opened;
}

void Controller::LoadEngine::gather(std::size_t end, std::map<const Timeline::Clip*, Timeline::ClipTiming>& clips,
    std::map<const Timeline::Clip*, Timeline::Link>& links)
{
    const Timeline::Object& loaded = *read->loaded;
    const auto isIn = [this, &clips](const Timeline::Clip* clip) { return present.count(clip) || clips.count(clip); };
    for (; given < end; ++given) {
        const Timeline::Clip* clip = read->order[given];
        const auto link = loaded.links.find(clip);
        // A clip whose master came in and left since goes as the master's linked clips went.
        if (link != loaded.links.end() && link->second.master && !isIn(link->second.master)
            && handedOrDropped(link->second.master)) {
            dropped.push_back(clip);
            continue;
        }
        clips.emplace(clip, loaded.clips.at(clip));
        if (link == loaded.links.end() || !link->second.master)
            continue;
        if (isIn(link->second.master))
            links.emplace(clip, link->second);
        else
            pendingLinks.emplace(clip, link->second);
    }
    // The links of clips handed over before their masters come with them.
    for (auto each = pendingLinks.begin(); each != pendingLinks.end();) {
        const bool slaveIn = isIn(each->first);
        if (slaveIn && clips.count(each->second.master)) {
            links.emplace(*each);
            each = pendingLinks.erase(each);
        } else if (!slaveIn || (!isIn(each->second.master) && handedOrDropped(each->second.master))) {
            each = pendingLinks.erase(each);
        } else {
            ++each;
        }
    }
    for (const auto& [clip, timing] : clips) {
        present.insert(clip);
        if (clip->file)
            handedFiles.insert(clip->file);
    }
}

bool Controller::LoadEngine::handedOrDropped(const Timeline::Clip* clip) const
{
    const auto found = read->position.find(clip);
    return found != read->position.end() && found->second < given;
}

void Controller::LoadEngine::bringIn(std::size_t slices)
{
    if (stage != Stage::Bringing)
        return;
    Engine* found = controller.engine(target);
    if (!found) {
        end();
        return;
    }
    // A transaction of the user's (a gesture) ends first: the slice waits for it.
    if (found->inTransaction && slices < read->sliceEnds.size()) {
        QTimer::singleShot(10, this, [this] { bringIn(1); });
        return;
    }
    std::map<const Timeline::Clip*, Timeline::ClipTiming> clips;
    std::map<const Timeline::Clip*, Timeline::Link> links;
    slice = std::min(slice + slices, read->sliceEnds.size());
    gather(read->sliceEnds[slice - 1], clips, links);
    bringing = true;
    controller.loadSlice(target, clips, links);
    bringing = false;
    // After the last slice the composition is made, on a pass of its own.
    nextSlice.post();
}

void Controller::LoadEngine::bringNext()
{
    if (stage == Stage::Bringing && slice >= read->sliceEnds.size())
        end();
    else
        bringIn(1);
}

void Controller::LoadEngine::bringInRest()
{
    if (stage == Stage::Bringing && slice < read->sliceEnds.size())
        bringIn(read->sliceEnds.size());
}

void Controller::LoadEngine::drop()
{
    if (stage != Stage::Bringing)
        return;
    end();
    LoadView::SetterChain chain(this, &loadState);
    chain.value->isAborted = true;
}

void Controller::LoadEngine::end()
{
    if (stage == Stage::Ended)
        return;
    stage = Stage::Ended;
    release();
    deleteLater();
}

void Controller::LoadEngine::release()
{
    if (std::exchange(holding, false) && controller.engine(target))
        controller.holdComposition(target, false);
}

void Controller::LoadEngine::timelineChanged(const Timeline::Object* timeline, const Timeline::Object* old)
{
    if (stage != Stage::Bringing || bringing || timeline != target)
        return;
    std::set<const Media::File*> leaving;
    for (const auto& [clip, change] : Types::membershipChanges(old->clips, timeline->clips)) {
        if (change < 0 && present.erase(clip) && clip->file && handedFiles.count(clip->file))
            leaving.insert(clip->file);
    }
    if (leaving.empty())
        return;
    for (const auto& [clip, timing] : timeline->clips) {
        if (leaving.erase(clip->file) && leaving.empty())
            return;
    }
    // The media side lets go of a file no clip on the timeline plays: the clips still to come get a copy of it.
    for (const Media::File* file : leaving) {
        handedFiles.erase(file);
        Media::File* copy = nullptr;
        try {
            QByteArray archive;
            QMap<QString, QByteArray> images;
            WriteBundle(archive, images, file);
            copy = ReadBundleAs<Media::File>(archive, images, read->storage);
        } catch (const std::exception& error) {
            LOG(ERROR) << "State::Controller: copying a media file for the clips still to come failed: "
                       << error.what();
        }
        if (copy) {
            copy->isOpening = file->isOpening;
            copy->isOpened = file->isOpened;
            copy->isFailed = file->isFailed;
        } else {
            LOG(ERROR) << "State::Controller: the clips still to come of a media file that left come without it";
        }
        const auto retarget = [file, copy](const Timeline::Clip* each) {
            auto* clip = const_cast<Timeline::Clip*>(each);
            if (clip->file == file) {
                clip->file = copy;
                clip->broken = clip->broken || !copy;
            }
        };
        std::for_each(read->order.begin() + static_cast<std::ptrdiff_t>(given), read->order.end(), retarget);
        std::for_each(dropped.begin(), dropped.end(), retarget);
    }
}

void Controller::LoadEngine::discard()
{
    if (!read->loaded)
        return;
    if (given == 0) {
        // The clips read are still the ones the read timeline holds: they go with it.
        DeleteReadProject(read->loaded);
        read->loaded = nullptr;
        return;
    }
    // The clips never handed over go, with the files that only they play.
    std::vector<const Timeline::Clip*> left(
        read->order.begin() + static_cast<std::ptrdiff_t>(given), read->order.end());
    left.insert(left.end(), dropped.begin(), dropped.end());
    DeleteReadClips(left, handedFiles);
    delete read->loaded;
    read->loaded = nullptr;
}

} // namespace State
