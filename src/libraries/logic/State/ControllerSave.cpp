// Saving, autosave, new projects and the save state of each timeline.
#include "logic/State/Controller.h"

#include "logic/State/AutoSaveWrite.h"
#include "logic/State/Engine.h"
#include "logic/State/LoadEngine.h"

#include "serialize/ArchiveTape.h"
#include "serialize/Bundle.h"

#include <QFile>
#include <QFileInfo>
#include <QRegExp>

#include <glog/logging.h>

#include <exception>

namespace State {

namespace {

const QString AutoSaveName = QStringLiteral("autosave.zvrj");

// The bundle of the timeline at `path`; a failure of any kind leaves the file at `path` as it was and puts why into
// `failure`.
bool writeProject(const QString& path, const Timeline::Object* timeline, QString& failure)
{
    try {
        return WriteBundle(path, timeline, &failure);
    } catch (const std::exception& error) {
        LOG(ERROR) << "State::Controller: writing " << path.toStdString() << " failed: " << error.what();
        failure = QString::fromUtf8(error.what());
    }
    return false;
}

} // namespace

Types::String Controller::savePath2autoSavePath(const Types::String& path) const
{
    if (path.isEmpty())
        return projectsFolder + "/" + AutoSaveName;
    QString result = path;
    result.replace(QRegExp("zvrj$"), AutoSaveName);
    return result;
}

Types::String Controller::autoSavePath2savePath(const Types::String& path)
{
    if (QFileInfo(path).fileName() == AutoSaveName)
        return {};
    if (path.endsWith(AutoSaveName)) {
        QString result = path;
        result.replace(QRegExp("autosave\\.zvrj$"), "zvrj");
        return result;
    }
    return path;
}

void Controller::removeAutoSave(Engine& engine, const QString& path) const
{
    // A write in flight would put an autosave back.
    stopAutoSave(engine);
    if (path.isEmpty())
        return;
    // Only an autosave file is ever removed here, and never the project itself.
    if (!QFileInfo(path).fileName().endsWith(AutoSaveName) || path == engine.savePath) {
        LOG(WARNING) << "State::Controller: " << path.toStdString() << " is not an autosave file and stays";
        return;
    }
    QFile::remove(path);
}

void Controller::stopAutoSave(Engine& engine) const
{
    if (!engine.autoSaving)
        return;
    const std::unique_ptr<AutoSaveWrite> stopped = std::move(engine.autoSaving);
    stopped->stop();
    // A file it put in place before it stopped is known to nobody else.
    if (stopped->written && stopped->path != engine.autoSavePath)
        removeAutoSave(engine, stopped->path);
}

void Controller::changeSaveState(
    const Timeline::Object* timeline, const Types::String& path, bool isSaved, bool isAutoSaved)
{
    Engine* found = engine(timeline);
    if (!found)
        return;
    if (path != found->savePath) {
        found->savePath = path;
        if (!found->autoSavePath.isEmpty()) {
            const Types::String next = savePath2autoSavePath(path);
            if (next != found->autoSavePath) {
                removeAutoSave(*found, found->autoSavePath);
                found->autoSavePath = next;
            }
        }
    }
    if (!isAutoSaved)
        ++found->revision;
    found->state.isAutoSaved = isAutoSaved;
    found->state.isSaved = isSaved;
    updateState(timeline);
}

void Controller::save(const Timeline::Object* timeline, const Types::String& path)
{
    Engine* found = engine(timeline);
    if (!found)
        return;
    // A project still coming in is saved whole.
    for (LoadEngine* load : QList<LoadEngine*>(loads)) {
        if (load->bringsIn(timeline))
            load->bringInRest();
    }
    // An autosave in flight would only compete with the save for the processor; one that the save fails to replace
    // is written again at the next tick, the project not being autosaved.
    stopAutoSave(*found);
    // Every project path ends in ".zvrj": the autosave name of any other path would be the project itself.
    QString failure;
    const bool written = path.endsWith(".zvrj") && writeProject(path, timeline, failure);
    found->saveFailed = !written;
    found->saveFailure = failure;
    if (written) {
        flush(timeline);
        changeSaveState(timeline, path, true, true);
        return;
    }
    LOG(ERROR) << "State::Controller: the project could not be saved as " << path.toStdString();
    // The old project file, the autosave and its path stay; the record tells that the project is not saved.
    changeSaveState(timeline, found->savePath, false, found->state.isAutoSaved);
}

void Controller::flush(const Timeline::Object* timeline)
{
    Engine* found = engine(timeline);
    if (!found)
        return;
    removeAutoSave(*found, found->autoSavePath);
    found->autoSavePath.clear();
}

void Controller::prepare(const Timeline::Object* timeline)
{
    Engine* found = engine(timeline);
    if (!found)
        return;
    // An autosave of the content that goes is not wanted any more.
    stopAutoSave(*found);
    empty(timeline, true);
}

void Controller::close(const Timeline::Object* timeline)
{
    // Whatever the closing project's steps and clips would be kept for goes with it.
    if (engine(timeline))
        empty(timeline, false);
}

void Controller::empty(const Timeline::Object* timeline, bool resetFormat)
{
    Engine* found = engine(timeline);
    // The slices of a loaded project still to come are not for the project that follows.
    for (LoadEngine* load : QList<LoadEngine*>(loads)) {
        if (load->bringsIn(timeline))
            load->drop();
    }
    // Nothing before the content goes can be undone afterwards: the steps so far go first, and the clips that go are
    // let go as an opening lets go of them, not archived one by one for steps that will never run.
    flushUndoStack(timeline);
    // The tape kept for the next autosave holds the pictures of the clips that go and the room of their archive, tens
    // of megabytes at 10,000 clips: the next autosave is of another project.
    found->spareSnapshot.reset();
    Guard emptying(opening);
    found->inTransaction = true;
    auto chain = TimelineView::change(timeline);
    Timeline::Object& value = *chain.value;
    if (resetFormat) {
        const Timeline::Object defaults;
        static_cast<Media::Video&>(value) = defaults;
        static_cast<Media::Audio&>(value) = defaults;
    }
    value.clips.clear();
    value.links.clear();
}

void Controller::ready(const Timeline::Object* timeline)
{
    Engine* found = engine(timeline);
    if (!found)
        return;
    found->inTransaction = false;
    flushUndoStack(timeline);
    changeSaveState(timeline, {}, true, true);
}

void Controller::periodic()
{
    const QDateTime now = clock();
    for (Engine* each : engines) {
        if (each->autoSaving && each->autoSaving->finished())
            autoSaved(*each);
        autoSave(*each, now);
    }
}

bool Controller::finishAutoSaves(int milliseconds)
{
    bool finished = true;
    for (Engine* each : engines) {
        if (!each->autoSaving)
            continue;
        if (each->autoSaving->finished(milliseconds))
            autoSaved(*each);
        else
            finished = false;
    }
    return finished;
}

void Controller::autoSave(Engine& engine, const QDateTime& now)
{
    // One write of a project at a time: a change made meanwhile is written by the next one.
    // A project still coming in is autosaved once it is whole.
    if (engine.autoSaving || engine.state.isAutoSaved || engine.stamp.secsTo(now) < 10 || bringsIn(engine.target))
        return;
    // A failing autosave is retried after the same spacing, not on every tick.
    engine.stamp = now;
    Types::String path = savePath2autoSavePath(engine.savePath);
    if (!path.endsWith(AutoSaveName)) // a project opened under another suffix: its own name would be the project
        path = savePath2autoSavePath({});
    // Only the walk of the project's graph stays on this thread; the file is written beside it.
    try {
        engine.autoSaving = std::make_unique<AutoSaveWrite>(
            path, SnapshotBundle(engine.target, std::move(engine.spareSnapshot)), engine.revision);
    } catch (const std::exception& error) {
        LOG(ERROR) << "State::Controller: the autosave " << path.toStdString() << " failed: " << error.what();
        autoSaveFailed(engine, path, QString::fromUtf8(error.what()));
    }
}

void Controller::autoSaved(Engine& engine)
{
    const std::unique_ptr<AutoSaveWrite> done = std::move(engine.autoSaving);
    engine.spareSnapshot = done->takeSnapshot();
    if (!done->written) {
        autoSaveFailed(engine, done->path, done->failure);
        return;
    }
    engine.autoSaveFailing = false;
    // The previous autosave goes only once the new one is in place.
    if (done->path != engine.autoSavePath) {
        removeAutoSave(engine, engine.autoSavePath);
        engine.autoSavePath = done->path;
    }
    // A change made while the file was written is not in it.
    engine.state.isAutoSaved = engine.revision == done->revision;
    updateState(engine.target);
}

void Controller::autoSaveFailed(Engine& engine, const Types::String& path, const Types::String& failure)
{
    // Once for a run of failures, in the log and for the user.
    if (engine.autoSaveFailing)
        return;
    LOG(WARNING) << "State::Controller: the autosave " << path.toStdString() << " could not be written";
    engine.autoSaveFailing = true;
    engine.autoSaveFailurePath = path;
    engine.autoSaveFailure = failure;
    updateState(engine.target);
}

} // namespace State
