// VoiceOverWidget: the voice-over page's panel. The user picks an input device and a recording quality, sets the
// input volume while a small LED meter shows the input's peak, and starts a take: a count-down of 3, 2, 1 is shown
// over the preview, then the project plays from the playhead and the recording begins at the playback's first
// position report. A take ends when the user stops it, playback stops for any reason, the panel is hidden or the
// device list changes.
//
// The panel does no audio work: it drives the capture side through records. Its capture record is a member that it
// adds by request (the capture controller owns it from then on and writes level, volume and duration back); its
// count-down record is a member that it owns and that the count-down controller draws; the player's playback record
// and its position marker are edited by change requests. The timeline view, observing the same capture record, turns
// the finished take into a clip.
//
// States: Idle (start page), Counting down (stop page, timer running, count-down record added, capture monitoring),
// Waiting for playback (timer stopped, playback requested) and Recording (capture state 1, count-down removed). A stop
// while waiting for playback cancels the take as a stop during the count-down does. Before init(), and before both
// setPlayback and setTimeline for a start, the operations that act on the records do nothing. GUI thread only.
#pragma once

#include "Capture/Messages.h"
#include "Capture/View.h"
#include "Message/Publisher.h"
#include "Message/Subscriber.h"
#include "Playback/View.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

class Ui_VoiceOverWidget;

namespace Timeline {
class Object;
}

class VoiceOverWidget : public QWidget,
                        public Capture::AudioView,
                        public Playback::View,
                        public Capture::Details::CountDownViewBase,
                        public Message::Subscriber<Capture::AudioDeviceListNotification>,
                        public Message::Publisher<Capture::AudioDeviceListRequest>
{
    Q_OBJECT
    Q_PROPERTY(QColor peakIdleColor READ peakIdleColor WRITE setPeakIdleColor DESIGNABLE true SCRIPTABLE true)
    Q_PROPERTY(QColor peakActiveColor READ peakActiveColor WRITE setPeakActiveColor DESIGNABLE true SCRIPTABLE true)

public:
    // The capture quality of each entry of the quality list, by index.
    static constexpr std::array<int, 8> audioQualityValues { 0, 1, 2, 3, 4, 5, 6, 7 };
    // The count-down's first number; one number a second.
    static constexpr int countDownSeconds = 3;
    static constexpr int countDownIntervalMs = 1000;
    // How long a message stays under the controls.
    static constexpr int messageMs = 10000;

    explicit VoiceOverWidget(QWidget* parent = nullptr);
    ~VoiceOverWidget() override;

    // Adds the capture record, on the device selected in the list.
    void init();
    // Observes `playback` (null: none) in place of the record observed so far.
    void setPlayback(const Playback::Object* playback);
    // The timeline whose video track bounds the playhead at a start; neither owned nor observed.
    void setTimeline(const Timeline::Object* timeline);

    // The quietest peak that the meter shows: -40 dBFS, above the noise of an input at rest.
    static constexpr double audiblePeak = 0.01;
    // The LED rows, counted from the bottom, that a peak of `peak` (0 to 1) lights on a meter of `rows` rows: its
    // share of them rounded, and at least one for an audible peak.
    static int litRows(int rows, double peak);

    QColor peakIdleColor() const { return idleColor; }
    void setPeakIdleColor(const QColor& color) { idleColor = color; }
    QColor peakActiveColor() const { return activeColor; }
    void setPeakActiveColor(const QColor& color) { activeColor = color; }

    void notify(const Capture::AudioDeviceListNotification& list) override;

signals:
    // A count-down reached zero; playback is requested right after.
    void audioCaptureRequested();

protected:
    // A change of the capture record, or of the playback record's audio: the volume slider and the meter follow.
    void audioChanged() override;
    void captureStarted() override;
    void captureStopped() override;
    void captureErrored() override;
    void playbackStopped() override;
    void playbackStarted() override;
    void positionChanged() override;
    using Capture::AudioView::captureErrored;
    using Capture::AudioView::captureStarted;
    using Capture::AudioView::captureStopped;

    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void start();
    void stop();
    void onCountdownTimeout();
    void deviceChanged(int index);
    void setVolume(int value);

private:
    // The records the panel works on: the first one each view knows, or null.
    const Capture::Audio* capture() const;
    const Playback::Object* playback() const;
    void setCaptureState(Capture::Audio::State state);
    // Takes the count-down off the preview, if it is shown.
    void removeCountDown();
    // Moves the playhead back to the end of the video track when it lies beyond it.
    void keepPlayheadInVideo();
    void showMessage(const QString& text);
    void enableControls(bool enabled);

    std::unique_ptr<Ui_VoiceOverWidget> form;
    QTimer countdownTimer;
    QTimer messageTimer;
    int countdownRemaining = 0;
    int countdownStart = 0;
    Capture::Audio captureRecord;
    Capture::CountDown countDown;
    bool waitingForPlayback = false;
    bool requestingPlayback = false; // the panel's own request to play is under way
    const Timeline::Object* timeline = nullptr;
    QColor idleColor;
    QColor activeColor;
};
