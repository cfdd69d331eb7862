// A voice-over on the timeline scene: while a recording runs, a growing placeholder clip at the playhead shows the
// time recorded and the file's name; when it ends without an error, the timeline's owner is asked to add the recorded
// file where the placeholder stood.
#include "FakeAudioClipItem.h"
#include "TimelineGraphicsView.h"
#include "TimelineScene.h"

#include "Composition/Marker.h"
#include "Types/String.h"

#include <QFileInfo>
#include <QScrollBar>
#include <QTime>
#include <QTimer>

// The three capture handlers share one pointer, recording: set here, it marks a running voice-over
// until captureStopped() clears it, and audioChanged() does nothing without it. The placeholder
// goes on the linked audio lane when the video lane holds items, otherwise on the free audio lane.
void TimelineScene::captureStarted(const Capture::Audio*)
{
    // Done while recording is still null, so that onSelectionChanged() does not return early and
    // the model's selection empties too.
    clearSelection();
    if (recording)
        return;
    const StickyLine* video = trackEngines.value(Timeline::VideoTrack).tape;
    const Timeline::TrackType track
        = video && video->begin() != video->end() ? Timeline::LinkedAudioTrack : Timeline::FreeAudioTrack;
    StickyLine* line = tapeFor(track);
    if (!line)
        return;
    recording = new FakeAudioClipItem();
    addItem(recording);
    Timeline::ClipTiming timing;
    timing.track = track;
    timing.trackLevel = 0;
    const Composition::Marker* current = observedMarker();
    timing.timestamp = current ? current->position : 0;
    recording->setTiming(timing);
    StickyLine::StickyPoint point = line->findStickyPoint(recording->scenePos(), recording);
    point.level = 0;
    line->insertItem(point, recording);
    updateStaticContent();
    view->ensureVisible(recording, 50, 50);
    // Undoes the vertical part of the scroll just made and keeps the horizontal one.
    view->verticalScrollBar()->setValue(0);
}

void TimelineScene::audioChanged(const Capture::Audio* audio, const Capture::Audio* old)
{
    using State = Capture::Audio::State;
    // Both values must be recording, so the changes into and out of that state leave the
    // placeholder as it is.
    if (!recording || audio->state != State::Recording || old->state != State::Recording)
        return;
    recording->setSelected(true);
    Timeline::ClipTiming timing = recording->timing();
    timing.duration = audio->duration;
    recording->setTiming(timing);
    // A clock time: past 24 hours it starts again at 00:00:00.
    const int withinDay = int(audio->duration % (24 * 60 * 60 * 1000));
    // For 90,061,000 ms (25 h 1 min 1 s), withinDay is 3,661,000 and the text reads 01:01:01.
    const QString elapsed = QTime(0, 0).addMSecs(withinDay).toString(Qt::TextDate);
    const QString file = audio->filePath ? QFileInfo(*audio->filePath).fileName() : QString();
    recording->setDisplayText(QStringLiteral("%1 - %2").arg(elapsed, file));
    if (StickyLine* line = trackEngines.value(Timeline::TrackType(timing.track)).tape)
        line->updateLayout(nullptr);
}

void TimelineScene::captureStopped(const Capture::Audio* audio)
{
    if (recording) {
        // A copy, since the request below needs the track and time after the placeholder has left
        // its lane.
        const Timeline::ClipTiming timing = recording->timing();
        if (StickyLine* line = lineOf(recording)) {
            line->removeItem(recording);
            line->updateLayout(nullptr);
        }
        // The scene gives up ownership here, hence the delete below. With recording still set,
        // onSelectionChanged() ignores the selected placeholder's departure.
        removeItem(recording);
        updateStaticContent();
        const Timeline::Object* shown = timeline();
        if (shown && audio->state != Capture::Audio::State::Failed && audio->filePath)
            Timeline::View::publish(Timeline::ClipAddRequest(
                shown, audio->filePath, Timeline::TrackType(timing.track), timing.trackLevel, timing.timestamp, true));
        delete recording;
        recording = nullptr;
    }
    // Emitted from the event loop after this handler returns, with or without a placeholder.
    QTimer::singleShot(0, this, [this] { emit focusRequested(); });
}
