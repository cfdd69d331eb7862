/*
 * Connects the controls of the transport bar with the playback, marker, audio output and video
 * output records. A user action ends in a change request on one of these records, and the hooks
 * called for the change bring the widgets, the time display and the outgoing signals up to date.
 * Because updating a widget can make it report a new value, the hooks raise syncingWidgets
 * meanwhile, and the slots that take slider values return early while it is set. Switching the
 * composition also raises restorePending, which diverts start, stop and seekTo until a new stream
 * is reported.
 */
#include "PlayerControlPanel.h"

#include "LedFormatter.h"
#include "PlayerControlPanelForm.h"
#include "VideoDownScaler.h"

#include <QCursor>
#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QSlider>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

const QString ACTION_PLAY = QStringLiteral("play");
const QString ACTION_STOP = QStringLiteral("stop");

namespace {

// The LED display is redrawn while playing only when the position has moved this far since it was last drawn, or
// when it is this close to the end.
constexpr qint64 kLedStep = 50;
// How far stepForward and stepBackward jump, half a second.
constexpr qint64 kStepMs = 500;

// The last position shown on the LED display.
qint64& oldPosition()
{
    // One value for the whole process, shared by every panel. It is returned by reference so that
    // positionChanged and playbackStopped can store the position they have just drawn.
    static qint64 position = 0;
    return position;
}

} // namespace

PlayerControlPanel::PlayerControlPanel(QWidget* parent)
    : Message::Details::Agent("PlayerControlPanel", true)
    , QWidget(parent)
    , m_form(std::make_unique<Ui_PlayerControlPanel>())
    , m_ledFormatter(std::make_unique<LedFormatter>())
    , m_downScaler(std::make_unique<VideoDownScaler>())
{
    m_form->setupUi(this);
    m_form->playButton->setProperty("action", ACTION_PLAY);

    // The marker is added and linked to the playback before the playback itself is added, so
    // whoever receives the playback record already finds its position there.
    Message::View<Composition::Marker>::doAdd(&m_marker, true);
    m_playback.position = &m_marker;
    Message::View<Playback::Object>::doAdd(&m_playback, false);

    Message::View<AudioOutput>::doAdd(&m_audioOutput, true);
    {
        auto chain = Device::OutputViewBase<Media::Audio>::outputChange(&m_audioOutput);
        chain.value->playback = &m_playback;
        chain.value->volume = 1.0;
    }
    // Matches the volume of 1.0 set above. Should the button report this value, setVolume computes
    // 1.0 again, sees no difference and makes no request.
    m_form->volumeButton->setValue(volumeMaximum());

    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    // The application context lets the space bar work whichever of the application's windows is
    // active, not just when the panel has the focus.
    space->setContext(Qt::ApplicationShortcut);
    connect(space, &QShortcut::activated, this, &PlayerControlPanel::togglePlaying);
}

PlayerControlPanel::~PlayerControlPanel()
{
    // The composition is released first, while the marker is still registered, because this edits
    // both the marker and the composition's set of markers. The records are then removed in the
    // reverse order of their adding.
    setComposition(nullptr);
    Message::View<AudioOutput>::doRemove(&m_audioOutput);
    Message::View<Playback::Object>::doRemove(&m_playback);
    Message::View<Composition::Marker>::doRemove(&m_marker);
}

const Media::Video* PlayerControlPanel::previewFormat() const
{
    return &m_downScaler->format();
}

// The view's list of observed objects is the only place where the shown composition is kept.
// setComposition forgets the old one before it observes the next, so the first entry is the one
// shown. range and videoOutput work the same way.
const Composition::Object* PlayerControlPanel::composition() const
{
    const auto& known = Message::View<Composition::Object>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

const Composition::Range* PlayerControlPanel::range() const
{
    const auto& known = Message::View<Composition::Range>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

const PlayerControlPanel::VideoOutput* PlayerControlPanel::videoOutput() const
{
    const auto& known = Message::View<VideoOutput>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

qint64 PlayerControlPanel::currentPosition() const
{
    return m_marker.position;
}

void PlayerControlPanel::requestState(State state)
{
    // Without the playback controller nobody would hear the request.
    if (!playbackIsObserved(&m_playback))
        return;
    auto chain = playbackChange(&m_playback);
    chain.value->state = state;
}

void PlayerControlPanel::moveMarker(qint64 ms, bool userSeek)
{
    auto chain = markerChange(&m_marker);
    chain.value->position = ms;
    if (userSeek)
        chain.value->user = true;
}

// Used for moves the program makes itself, such as a rewind or a clamp. With user false,
// positionChanged does not take a move to the end as a reason to stop playback.
void PlayerControlPanel::moveMarkerQuietly(qint64 ms)
{
    auto chain = markerChange(&m_marker);
    chain.value->position = ms;
    chain.value->user = false;
}

// Detaches the marker from the old composition, attaches it to the new one, swaps the observed
// range, then hands the new streams to the playback and rewinds. Passing the composition already
// shown does nothing; passing null leaves the streams null and the panel disabled.
void PlayerControlPanel::setComposition(const Composition::Object* c)
{
    const Composition::Object* old = composition();
    if (c && c == old)
        return;
    if (old) {
        // If the old composition uses another marker by now, its marker and its marker set are
        // left alone.
        if (old->marker == &m_marker) {
            auto chain = compositionChange(old);
            chain.value->markers.erase(&m_marker);
            chain.value->marker = nullptr;
        }
        compositionForget(old);
        // The marker must not keep pointing at a composition the panel no longer observes.
        auto chain = markerChange(&m_marker);
        chain.value->parent = nullptr;
        chain.value->user = false;
    }
    const Media::Video* video = nullptr;
    const Media::Audio* audio = nullptr;
    if (c) {
        compositionObserve(c);
        {
            auto chain = markerChange(&m_marker);
            chain.value->parent = c;
        }
        {
            auto chain = compositionChange(c);
            chain.value->markers.insert(&m_marker);
            chain.value->marker = &m_marker;
        }
        m_downScaler->setComposition(c);
        // The playback gets the down-scaler's format as its video, but the composition's own
        // audio.
        video = &m_downScaler->format();
        audio = c->audio;
    }
    if (const Composition::Range* previous = range())
        rangeForget(previous);
    if (c && c->range)
        rangeObserve(c->range);

    // Must be set before the playback change below: that change can call videoChanged or
    // audioChanged before it returns, and these end a restore only if it is already pending.
    restorePending = true;
    pendingPosition = m_marker.position;
    pendingState = State::None;
    if (playbackIsObserved(&m_playback)) {
        auto chain = playbackChange(&m_playback);
        chain.value->video = video;
        chain.value->audio = audio;
        chain.value->state = State::Stopped;
    }
    {
        auto chain = markerChange(&m_marker);
        chain.value->position = 0;
    }
    setEnabled(c != nullptr);
}

void PlayerControlPanel::setVideoDevice(const VideoOutput* output)
{
    if (const VideoOutput* previous = videoOutput())
        Device::OutputViewBase<Media::Video>::outputForget(previous);
    if (output)
        Device::OutputViewBase<Media::Video>::outputObserve(output);
}

void PlayerControlPanel::togglePlaying()
{
    // Any state other than Playing, a single-frame step included, leads to Playing.
    requestState(state() == State::Playing ? State::Stopped : State::Playing);
}

void PlayerControlPanel::start(bool fromBeginning)
{
    // While the new streams are awaited the wish is only noted; endPendingRestore requests the
    // state later. Of several calls to start and stop, the last one wins.
    if (restorePending) {
        pendingState = State::Playing;
        if (fromBeginning)
            pendingPosition = 0;
        return;
    }
    // The rewind comes before the state check, so a call with fromBeginning also restarts a movie
    // that is already playing.
    if (fromBeginning && m_marker.position != 0)
        moveMarkerQuietly(0);
    if (state() == State::Playing)
        return;
    requestState(State::Playing);
}

void PlayerControlPanel::stop()
{
    if (restorePending)
        pendingState = State::Stopped;
    else if (state() == State::Playing)
        requestState(State::Stopped);
}

void PlayerControlPanel::seekTo(qint64 ms)
{
    if (restorePending) {
        pendingPosition = ms;
        return;
    }
    // The time slider is wired to this slot, so without this check a slider update made by
    // positionChanged could come back as a user seek.
    if (syncingWidgets)
        return;
    moveMarker(ms, true);
}

void PlayerControlPanel::nextFrame()
{
    // The new position is not worked out here; only the step is requested, and the marker is then
    // flagged as moved by the user.
    requestState(State::StepForward);
    auto chain = markerChange(&m_marker);
    chain.value->user = true;
}

void PlayerControlPanel::prevFrame()
{
    requestState(State::StepBack);
    auto chain = markerChange(&m_marker);
    chain.value->user = true;
}

void PlayerControlPanel::stepForward()
{
    if (!composition())
        return;
    requestState(State::Stopped);
    // Marker positions count from the start of the range, so the limit is its length. With a
    // length of 10000, a step from 9800 ends at 10000, not 10300. Without a range, playback stops
    // and the marker stays.
    if (const Composition::Range* main = range())
        moveMarker(std::min(m_marker.position + kStepMs, main->to - main->from), true);
}

void PlayerControlPanel::stepBackward()
{
    requestState(State::Stopped);
    moveMarker(std::max<qint64>(m_marker.position - kStepMs, 0), true);
}

void PlayerControlPanel::toggleFullScreen()
{
    if (const VideoOutput* output = videoOutput()) {
        auto chain = Device::OutputViewBase<Media::Video>::outputChange(output);
        // The new value comes from the output's record, not from the button's checked state;
        // fullScreenChanged then sets the button from the record.
        chain.value->fullScreen = !output->fullScreen;
    }
}

int PlayerControlPanel::volumeMaximum() const
{
    // The scale is that of the slider found inside the volume button; without a slider 100 is
    // assumed.
    const auto* slider = m_form->volumeButton->findChild<QSlider*>();
    return slider ? slider->maximum() : 100;
}

void PlayerControlPanel::setVolume(int value)
{
    if (syncingWidgets)
        return;
    // Converts the slider value to a share of the maximum: 40 of 100 gives 0.4. A value equal to
    // the present volume makes no request.
    const double volume = double(value) / volumeMaximum();
    if (std::fabs(m_audioOutput.volume - volume) > std::numeric_limits<double>::epsilon()) {
        auto chain = Device::OutputViewBase<Media::Audio>::outputChange(&m_audioOutput);
        chain.value->volume = volume;
    }
}

void PlayerControlPanel::volumeChanged()
{
    // The conversion back to a slider value drops the fraction. With a maximum of 100, a volume of
    // 0.555 shows as 55, and without the guard setVolume could write 0.55 back into the record.
    syncingWidgets = true;
    m_form->volumeButton->setValue(int(volumeMaximum() * m_audioOutput.volume));
    syncingWidgets = false;
}

void PlayerControlPanel::showVolumeTooltip(int value)
{
    auto* slider = m_form->volumeButton->findChild<QSlider*>();
    if (!slider)
        return;
    const QString text = tr("%1%").arg(value);
    slider->setToolTip(text);
    if (isVisible())
        QToolTip::showText(QCursor::pos(), text, slider, slider->rect());
}

void PlayerControlPanel::fullScreenChanged()
{
    const VideoOutput* output = videoOutput();
    m_form->fullScreenButton->setChecked(output && output->fullScreen);
}

void PlayerControlPanel::rangeChanged(
    const Composition::Range*, const Composition::Range*, const Composition::Range* now)
{
    // New limits can make the slider report another time, which must not count as a seek.
    syncingWidgets = true;
    m_form->progressSlider->setStartTime(now->from);
    m_form->progressSlider->setEndTime(now->to);
    syncingWidgets = false;
    // The marker is adjusted only while the composition shown really uses it.
    const Composition::Object* shown = composition();
    if (shown && shown->marker == &m_marker)
        moveMarkerQuietly(std::max<qint64>(0, std::min<qint64>(now->to, m_marker.position)));
}

// The slider and the signal follow every move, while the time display, costlier to redraw, may
// skip small ones during playback.
void PlayerControlPanel::positionChanged()
{
    const Composition::Marker* marker = m_playback.position;
    if (!marker)
        return;
    const qint64 pos = marker->position;
    syncingWidgets = true;
    m_form->progressSlider->setTime(pos);
    syncingWidgets = false;
    emit positionChanged(pos);

    // The marker's composition counts only while the panel still shows it: a composition dropped meanwhile is gone.
    const Composition::Object* parent = marker->parent;
    if (parent && parent == composition() && parent->range) {
        const qint64 length = parent->range->to - parent->range->from;
        // With a length of 10000 and 1000 drawn last, a playing marker at 1040 is skipped and one
        // at 1050 is drawn. At 9960 it is drawn however small the move, so the final moments are
        // shown exactly.
        if (std::llabs(pos - length) >= kLedStep + 1 && std::llabs(pos - oldPosition()) <= kLedStep - 1
            && state() == State::Playing)
            return;
        // A user who jumps to the very end while playing stops playback; without the user flag
        // this method leaves the state alone.
        if (pos == length && marker->user && state() == State::Playing)
            stop();
    }
    oldPosition() = pos;
    showTime(pos);
}

void PlayerControlPanel::showTime(qint64 ms)
{
    const QVector<QVector<int>> cells = m_ledFormatter->format(ms);
    // Both colours are read anew at each drawing, so a changed property shows from the next
    // drawing on. Unlit cells get 0, a fully transparent colour.
    const QRgb idle = m_timerIdleColor.rgba();
    const QRgb active = m_timerActiveColor.rgba();
    QVector<QVector<QRgb>> map(cells.size());
    for (int column = 0; column < cells.size(); ++column) {
        const QVector<int>& rows = cells[column];
        QVector<QRgb>& colours = map[column];
        colours.resize(rows.size());
        for (int row = 0; row < rows.size(); ++row)
            colours[row] = rows[row] < 0 ? idle : rows[row] > 0 ? active : 0;
    }
    m_form->timer->setColorMap(map);
}

void PlayerControlPanel::playbackStarted()
{
    showPlayingState(true);
}

void PlayerControlPanel::playbackStopped()
{
    showPlayingState(false);
    // While playing the display skipped the last moves of less than a step: it shows where the marker stopped.
    if (const Composition::Marker* marker = m_playback.position) {
        oldPosition() = marker->position;
        showTime(marker->position);
    }
    // Playback that stops at the end of the movie leaves full screen.
    const Composition::Object* shown = composition();
    const VideoOutput* output = videoOutput();
    // Only a stop exactly at the full length counts as the end: stopping at 5000 of 10000 keeps
    // full screen.
    if (shown && m_playback.position && output && output->fullScreen && shown->range
        && m_playback.position->position == shown->range->to - shown->range->from) {
        auto chain = Device::OutputViewBase<Media::Video>::outputChange(output);
        chain.value->fullScreen = false;
    }
}

void PlayerControlPanel::showPlayingState(bool playing)
{
    QToolButton* button = m_form->playButton;
    // The property names what a click will do next, so a playing panel carries the stop action.
    button->setProperty("action", playing ? ACTION_STOP : ACTION_PLAY);
    // Qt does not reapply style sheet rules by itself when a dynamic property changes; unpolishing
    // and polishing makes it match the button again.
    style()->unpolish(button);
    style()->polish(button);
    emit playingStateChanged(playing);
}

void PlayerControlPanel::videoChanged()
{
    // Video and audio share one restore: whichever change comes first ends it, and the second
    // finds nothing pending.
    endPendingRestore();
}

void PlayerControlPanel::audioChanged()
{
    endPendingRestore();
}

void PlayerControlPanel::endPendingRestore()
{
    if (!restorePending)
        return;
    // The recorded position is not sought: the marker stays where setComposition put it.
    if (pendingState != State::None)
        requestState(pendingState);
    restorePending = false;
    pendingPosition = 0;
    pendingState = State::None;
}

void PlayerControlPanel::changeEvent(QEvent* event)
{
    // The texts were set when the form was built, so a language switch has to set them again.
    if (event->type() == QEvent::LanguageChange)
        m_form->retranslateUi(this);
    QWidget::changeEvent(event);
}

#include "moc_PlayerControlPanel.cpp"
