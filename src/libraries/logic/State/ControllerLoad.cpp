// Loading a project and restoring it from its autosave file.
#include "logic/State/Controller.h"
#include "logic/State/Engine.h"
#include "logic/State/LoadEngine.h"

#include "Timeline/Requests.h"

#include <QUndoCommand>

#include <algorithm>
#include <utility>

namespace State {

void Controller::load(const Timeline::Object* timeline, const Types::String& path)
{
    // The last load asked for is the one that opens: an earlier one whose file is still being read gives way.
    for (LoadEngine* earlier : QList<LoadEngine*>(loads)) {
        if (earlier->reads(timeline))
            earlier->supersede();
    }
    new LoadEngine(*this, timeline, path); // it deletes itself once the load has ended
}

void Controller::restore(const Timeline::Object* timeline)
{
    if (const Engine* found = engine(timeline))
        load(timeline, found->autoSavePath);
}

bool Controller::load(const Timeline::Object* timeline, const Types::String& path, const Timeline::Object* loaded,
    bool relocated, const ClipTimings& clips, const LinkMap& links, bool sliced)
{
    Engine* found = engine(timeline);
    if (!found)
        return false;
    // Opening a project cannot be undone: the steps so far go first, and the opening itself records none.
    flushUndoStack(timeline);
    Guard opened(opening);
    prepare(timeline);
    ready(timeline);
    // Held only once the old content has gone: its ranges leave the composition with it.
    if (sliced)
        holdComposition(timeline, true);
    found->inTransaction = true;
    {
        auto video = VideoView::change(timeline);
        auto audio = AudioView::change(timeline);
        *video.value = *loaded;
        *audio.value = *loaded;
        auto chain = TimelineView::change(timeline);
        Timeline::Object& value = *chain.value;
        static_cast<Media::Video&>(value) = *loaded;
        static_cast<Media::Audio&>(value) = *loaded;
        value.clips.insert(clips.begin(), clips.end());
        value.links = links;
    } // the timeline commits first, then the audio format, then the video format
    found->inTransaction = false;

    const Types::String projectPath = autoSavePath2savePath(path);
    // A file counts as an autosave only when it maps back to a project path: "myautosave.zvrj" of a project named so
    // stays an ordinary project.
    const bool isAutoSave = projectPath != path && (projectPath.isEmpty() || projectPath.endsWith(".zvrj"));
    // A file found at a new place is a change like any other: neither the file read nor its autosave holds it.
    if (isAutoSave) {
        // The restored file stays until the project is saved or autosaved anew.
        if (found->autoSavePath.isEmpty())
            found->autoSavePath = path;
        changeSaveState(timeline, projectPath, false, !relocated);
    } else {
        changeSaveState(timeline, path, !relocated, !relocated);
    }
    // Whatever the owner recorded while the project came in goes as well.
    flushUndoStack(timeline);
    updateState(timeline);
    return true;
}

void Controller::loadSlice(const Timeline::Object* timeline, const ClipTimings& clips, const LinkMap& links)
{
    Engine* found = engine(timeline);
    if (!found)
        return;
    // A step the user made since the last slice stays a step of its own, ahead of the slice.
    commitScheduledCommands();
    const QUndoCommand* before = found->pending;
    Guard opened(opening);
    const bool transaction = std::exchange(found->inTransaction, true);
    const bool dirty = std::exchange(found->dirtyDuringTransaction, false);
    {
        auto chain = TimelineView::change(timeline);
        chain.value->clips.insert(clips.begin(), clips.end());
        for (const auto& [slave, link] : links)
            chain.value->links[slave] = link;
    }
    found->inTransaction = transaction;
    found->dirtyDuringTransaction = dirty;
    // Whatever the owner recorded while the slice came in goes, as for the first slice.
    if (!before && found->pending) {
        FileSweep sweep(*this);
        delete found->pending;
        found->pending = nullptr;
    }
}

void Controller::holdComposition(const Timeline::Object* timeline, bool hold)
{
    Timeline::View::publish(Timeline::CompositionHoldRequest(timeline, hold));
}

bool Controller::bringsIn(const Timeline::Object* timeline) const
{
    return std::any_of(
        loads.begin(), loads.end(), [timeline](const LoadEngine* load) { return load->bringsIn(timeline); });
}

} // namespace State
