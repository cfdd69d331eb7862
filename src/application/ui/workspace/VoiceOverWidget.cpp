/*
 * Runs a voice-over take as a chain of callbacks, with no single function seeing it through.
 * start() arms the count-down timer, onCountdownTimeout() asks for playback at zero, and the next
 * positionChanged() switches the capture record to recording. stop() cancels a take that is still
 * pending or asks a running one to end, while captureStopped() brings the page and the controls
 * back. countdownTimer and waitingForPlayback together tell whether a take is pending, so every
 * path that ends one has to clear both.
 */
#include "VoiceOverWidget.h"

#include "ui_VoiceOverWidget.h"

#include "Composition/Marker.h"
#include "Timeline/Object.h"
#include "Types/String.h"

#include <QEvent>

namespace {

using CaptureState = Capture::Audio::State;
using PlaybackState = Playback::Object::State;

} // namespace

VoiceOverWidget::VoiceOverWidget(QWidget* parent)
    : Message::Details::Agent("VoiceOverWidget", true)
    , QWidget(parent)
    , form(std::make_unique<Ui_VoiceOverWidget>())
    , countdownTimer(this)
    , messageTimer(this)
{
    form->setupUi(this);
    countdownTimer.setObjectName(QStringLiteral("countdownTimer"));
    messageTimer.setObjectName(QStringLiteral("messageTimer"));
    form->errorLabel->hide();
    messageTimer.setSingleShot(true);
    // Subscribing must come before the request: the answer arrives inside publish() and would
    // otherwise be missed. The form has to be set up by then too, as notify() fills its combo box.
    Message::Subscriber<Capture::AudioDeviceListNotification>::subscribe(nullptr);
    // The capture controller answers at once: the list is filled before the constructor returns.
    publish(Capture::AudioDeviceListRequest(nullptr));
    connect(&countdownTimer, &QTimer::timeout, this, &VoiceOverWidget::onCountdownTimeout);
    connect(&messageTimer, &QTimer::timeout, form->errorLabel, &QWidget::hide);
}

// Both records are members, so they are withdrawn here, before their storage goes away with the
// panel.
VoiceOverWidget::~VoiceOverWidget()
{
    countdownTimer.stop();
    if (const Capture::Audio* record = capture())
        Message::View<Capture::Audio>::doRemove(record);
    removeCountDown();
}

const Capture::Audio* VoiceOverWidget::capture() const
{
    const auto& known = Message::View<Capture::Audio>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

const Playback::Object* VoiceOverWidget::playback() const
{
    const auto& known = Message::View<Playback::Object>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

// The device is written before the record is added, so the record is announced with it in place.
// With no device in the list the id is empty.
void VoiceOverWidget::init()
{
    captureRecord.deviceId = form->devicesComboBox->currentData().toString().toStdString();
    Message::View<Capture::Audio>::doAdd(&captureRecord, false);
}

// The old record is forgotten first because playback() returns the first known one; with two
// observed, the panel could go on working with the old one.
void VoiceOverWidget::setPlayback(const Playback::Object* record)
{
    if (const Playback::Object* old = playback())
        playbackForget(old);
    if (record)
        playbackObserve(record);
}

// Only the pointer is kept, and keepPlayheadInVideo() dereferences it, so it must be replaced or
// set to null before the timeline is destroyed.
void VoiceOverWidget::setTimeline(const Timeline::Object* shown)
{
    timeline = shown;
}

int VoiceOverWidget::litRows(int rows, double peak)
{
    // On 8 rows a peak of 0.5 gives int(4.5) = 4. A peak of 0.02 gives int(0.66) = 0 and is raised
    // to 1, while 0.005 is below audiblePeak and stays at 0. Nothing caps the result at `rows`.
    const int lit = int(peak * rows + 0.5);
    // A voice well below full scale rounds to no row on a meter this small: an audible input lights the bottom one.
    return lit == 0 && rows > 0 && peak >= audiblePeak ? 1 : lit;
}

// Rebuilds the list and selects the former device again by its id, as its index may have moved.
// With B selected in A, B, a new list C, A, B selects index 2; if B is gone, index 0 is selected
// and the message names B.
void VoiceOverWidget::notify(const Capture::AudioDeviceListNotification& list)
{
    stop();
    QComboBox* devices = form->devicesComboBox;
    devices->hidePopup();
    // Both are read before clear() wipes them: the id finds the device again, the name serves only
    // the message.
    const QString rememberedId = devices->currentData().toString();
    const QString rememberedName = devices->currentText();
    // Every change of the current entry below reaches deviceChanged, so the record follows the list.
    devices->clear();
    int remembered = 0;
    int index = 0;
    for (const std::string& id : list.deviceIds) {
        const auto name = list.deviceNames.find(id);
        const QString text = QString::fromUtf8(id.c_str(), int(id.size()));
        devices->addItem(name == list.deviceNames.end() ? QString() : QString::fromStdString(name->second), text);
        if (text == rememberedId)
            remembered = index;
        ++index;
    }
    if (!list.deviceIds.empty())
        devices->setCurrentIndex(remembered);
    // An empty remembered id means that nothing was selected before, as at the first fill, so no
    // device is reported lost. If the new list is empty, the current id is empty and a remembered
    // device is reported.
    if (devices->currentData().toString() != rememberedId && !rememberedId.isEmpty())
        showMessage(tr("Device %1 has been disconnected").arg(rememberedName));
    form->volumeSlider->setEnabled(devices->count() > 0);
}

void VoiceOverWidget::deviceChanged(int index)
{
    const Capture::Audio* record = capture();
    if (!record)
        return;
    // A running recording is ended before the record is pointed at another device.
    if (record->state == CaptureState::Recording)
        stop();
    // An index of -1, which a cleared box reports, yields an empty device id.
    auto chain = audioChange(record);
    chain.value->deviceId = form->devicesComboBox->itemData(index).toString().toStdString();
}

void VoiceOverWidget::setVolume(int value)
{
    const Capture::Audio* record = capture();
    // The equality test ends the round trip between slider and record: a value that audioChanged()
    // copies to the slider is not written back as a new change.
    if (!record || record->volume == value)
        return;
    auto chain = audioChange(record);
    chain.value->volume = value;
}

void VoiceOverWidget::audioChanged()
{
    const Capture::Audio* record = capture();
    if (!record)
        return;
    if (record->volume != form->volumeSlider->value())
        form->volumeSlider->setValue(record->volume);
    QLedMatrix* meter = form->peakValue;
    const int rows = meter->rowCount();
    meter->clear();
    const int columns = meter->columnCount();
    // Row 0 is the top, so the bar grows from the bottom: with 8 rows and 3 lit, the threshold is
    // 5, rows 0 to 4 are idle and 5 to 7 active. A threshold below 0, from a peak above full
    // scale, simply lights the whole column.
    const int threshold = rows - litRows(rows, record->peakValue);
    const QRgb idle = idleColor.rgba();
    const QRgb active = activeColor.rgba();
    QVector<QRgb> column(rows);
    for (int row = 0; row < rows; ++row)
        column[row] = row < threshold ? idle : active;
    meter->setColorMap(QVector<QVector<QRgb>>(columns, column));
}

void VoiceOverWidget::setCaptureState(CaptureState state)
{
    if (const Capture::Audio* record = capture()) {
        auto chain = audioChange(record);
        chain.value->state = state;
    }
}

void VoiceOverWidget::start()
{
    const Playback::Object* played = playback();
    if (!capture() || !played || !timeline)
        return;
    setCaptureState(CaptureState::Idle);
    // Playback is stopped before the timer starts. playbackStopped() calls stop(), which would
    // cancel the count-down if it were already running.
    if (played->state == PlaybackState::Playing) {
        auto chain = playbackChange(played);
        chain.value->state = PlaybackState::Stopped;
    }
    form->stackedWidget->setCurrentIndex(1);
    countdownRemaining = countdownStart = countDownSeconds;
    // Set before the record is added, so the first number shown is the full count.
    countDown.value = countDownSeconds;
    Message::View<Capture::CountDown>::doAdd(&countDown, true);
    countdownTimer.start(countDownIntervalMs);
    enableControls(false);
    setCaptureState(CaptureState::Prepared);
    keepPlayheadInVideo();
}

void VoiceOverWidget::keepPlayheadInVideo()
{
    const Playback::Object* played = playback();
    const Composition::Marker* marker = played ? played->position : nullptr;
    if (!marker || !timeline)
        return;
    // A playhead at 1500 with the video ending at 1000 is moved to 1000; one exactly at the end
    // stays.
    const long long videoEnd = timeline->trackDuration(timeline->trackTiming(Timeline::VideoTrack));
    if (marker->position <= videoEnd)
        return;
    auto chain = markerChange(marker);
    chain.value->position = videoEnd;
}

// Starting from 3, the ticks leave 2, 1 and 0, so playback is requested on the third tick. The
// count-down record stays up at 1 until positionChanged() or a cancel removes it.
void VoiceOverWidget::onCountdownTimeout()
{
    --countdownRemaining;
    if (countdownRemaining > 0) {
        if (countDownIsOwned(&countDown)) {
            auto chain = countDownChange(&countDown);
            chain.value->value = countdownRemaining;
        }
        return;
    }
    countdownRemaining = countdownStart;
    emit audioCaptureRequested();
    countdownTimer.stop();
    // Set before playback is requested, so that a position report arriving during the request
    // already counts.
    waitingForPlayback = true;
    const Playback::Object* played = playback();
    if (played && (played->video || played->audio)) {
        // The playback start this request causes is the panel's own: it must not cancel the take.
        requestingPlayback = true;
        {
            // The inner block ends the chain's life while requestingPlayback is still set, so
            // anything its destruction triggers is also taken as the panel's own request.
            auto chain = playbackChange(played);
            chain.value->state = PlaybackState::Playing;
        }
        requestingPlayback = false;
    }
}

void VoiceOverWidget::positionChanged()
{
    // Positions keep coming while the project plays; only the first one after the count-down may
    // start the recording.
    if (!waitingForPlayback)
        return;
    // Cleared first: a take that fails at once stops playback, and that stop must find nothing left to cancel.
    waitingForPlayback = false;
    if (const Capture::Audio* record = capture()) {
        const int index = form->audioQualityComboBox->currentIndex();
        auto chain = audioChange(record);
        // With no entry selected (-1) or an index past the table, the record keeps its quality.
        // Quality and state travel in one change, so recording does not begin with the old
        // quality.
        if (index >= 0 && index < int(audioQualityValues.size()))
            chain.value->quality = audioQualityValues[std::size_t(index)];
        chain.value->state = CaptureState::Recording;
    }
    removeCountDown();
}

// Can be called at any time and does nothing without a take. A pending take is reset here in full,
// while for a running one only Idle is requested and the page and controls are left to
// captureStopped().
void VoiceOverWidget::stop()
{
    const Capture::Audio* record = capture();
    if (!record)
        return;
    if (countdownTimer.isActive() || waitingForPlayback) {
        // A count-down, or a take whose playback has not reported yet, is cancelled.
        countdownTimer.stop();
        waitingForPlayback = false;
        removeCountDown();
        form->stackedWidget->setCurrentIndex(0);
        enableControls(true);
        setCaptureState(CaptureState::Idle);
    }
    // Looked up again because the state change above can reach other observers, and the record may
    // no longer be known.
    record = capture();
    if (record && record->state == CaptureState::Recording)
        setCaptureState(CaptureState::Idle);
}

void VoiceOverWidget::removeCountDown()
{
    // The ownership test lets every ending path call this, even when an earlier one has already
    // removed the record.
    if (countDownIsOwned(&countDown))
        Message::View<Capture::CountDown>::doRemove(&countDown);
}

void VoiceOverWidget::captureStopped()
{
    if (const Playback::Object* played = playback()) {
        auto chain = playbackChange(played);
        chain.value->state = PlaybackState::Stopped;
    }
    countdownTimer.stop();
    waitingForPlayback = false;
    form->stackedWidget->setCurrentIndex(0);
    removeCountDown();
    enableControls(true);
    // A take that its input ended says why.
    const Capture::Audio* record = capture();
    if (record && record->errorString && !record->errorString->isEmpty())
        showMessage(QString(*record->errorString));
}

void VoiceOverWidget::captureStarted()
{
    form->errorLabel->hide();
}

void VoiceOverWidget::captureErrored()
{
    captureStopped(); // which tells the record's message where it has one
    const Capture::Audio* record = capture();
    if (!record || !record->errorString || record->errorString->isEmpty())
        showMessage(QString());
}

void VoiceOverWidget::playbackStarted()
{
    if (!requestingPlayback)
        stop();
}

void VoiceOverWidget::playbackStopped()
{
    stop();
}

void VoiceOverWidget::showMessage(const QString& text)
{
    form->errorLabel->setText(text);
    form->errorLabel->show();
    // Starting a running timer restarts it, so a new message gets its full time even if it
    // replaces another.
    messageTimer.start(messageMs);
}

// Device and quality are locked from the count-down on, since the quality is read only when
// recording begins. The volume slider stays usable during a take.
void VoiceOverWidget::enableControls(bool enabled)
{
    form->devicesComboBox->setEnabled(enabled);
    form->audioQualityComboBox->setEnabled(enabled);
}

void VoiceOverWidget::hideEvent(QHideEvent* event)
{
    stop();
    QWidget::hideEvent(event);
}

void VoiceOverWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // Retranslating can rewrite the entries and lose the selection. The index is what picks
        // from audioQualityValues, so it is saved and put back.
        const int quality = form->audioQualityComboBox->currentIndex();
        form->retranslateUi(this);
        form->audioQualityComboBox->setCurrentIndex(quality);
    }
    QWidget::changeEvent(event);
}

#include "moc_VoiceOverWidget.cpp"
