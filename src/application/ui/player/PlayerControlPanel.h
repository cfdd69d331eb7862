// The transport bar under the preview picture: a time slider over the whole composition, the LED time display, the
// previous frame, play/pause, next frame and full-screen buttons, and the volume button.
//
// It never talks to the player: it steers playback only by editing three run-time records. The playback record is
// handed to the playback controller with an add request (the controller owns it from then on); the position marker
// and the audio output belong to the panel. It observes the composition shown, that composition's main range and the
// player view's video output. Every edit of the playback record, the composition and the video output is a change
// request that its owner applies before the call returns, so the panel's hooks may run inside its own operations.
//
// Changing the composition starts a pending restore: until the playback's new streams arrive, seekTo, start and stop
// only record what was asked, and the recorded state is requested when the streams have come. The marker stays where
// setComposition put it (at 0). GUI thread only.
#pragma once

#include "Composition/ViewBases.h"
#include "Device/View.h"
#include "Playback/View.h"

#include <QColor>
#include <QWidget>

#include <memory>

class Ui_PlayerControlPanel;

// The values of the play button's dynamic property "action", which the style sheet uses to pick its picture.
extern const QString ACTION_PLAY;
extern const QString ACTION_STOP;

class PlayerControlPanel : public QWidget,
                           public Playback::View,
                           public Composition::Details::RangeViewBase,
                           public Composition::Details::ObjectViewBase,
                           public Device::View<Device::Output<Media::Audio>>,
                           public Device::View<Device::Output<Media::Video>>
{
    Q_OBJECT
    Q_PROPERTY(
        QColor timerIdleColor READ timerIdleColor WRITE setTimerIdleColor DESIGNABLE true SCRIPTABLE true STORED true)
    Q_PROPERTY(QColor timerActiveColor READ timerActiveColor WRITE setTimerActiveColor
            DESIGNABLE true SCRIPTABLE true STORED true)

public:
    class LedFormatter;
    class VideoDownScaler;
    using AudioOutput = Device::Output<Media::Audio>;
    using VideoOutput = Device::Output<Media::Video>;
    using State = Playback::Object::State;

    explicit PlayerControlPanel(QWidget* parent = nullptr);
    ~PlayerControlPanel() override;

    // Shows another composition, or none when null.
    void setComposition(const Composition::Object* composition);
    // The video output whose full-screen flag the panel shows and toggles; the previous one is dropped first.
    void setVideoDevice(const VideoOutput* output);
    // The marker's position in ms.
    qint64 currentPosition() const;

    // The records the panel made, for the player view and the voice-over page, which drive the same playback.
    const Playback::Object* playback() const { return &m_playback; }
    const Composition::Marker* marker() const { return &m_marker; }
    const AudioOutput* audioOutput() const { return &m_audioOutput; }
    const Media::Video* previewFormat() const;
    // The composition shown, or null.
    const Composition::Object* composition() const;

    QColor timerIdleColor() const { return m_timerIdleColor; }
    void setTimerIdleColor(const QColor& color) { m_timerIdleColor = color; }
    QColor timerActiveColor() const { return m_timerActiveColor; }
    void setTimerActiveColor(const QColor& color) { m_timerActiveColor = color; }

public slots:
    void togglePlaying();
    void start(bool fromBeginning = false);
    void stop();
    void seekTo(qint64 ms);
    void nextFrame();
    void prevFrame();
    void stepForward();
    void stepBackward();
    void toggleFullScreen();

signals:
    void playingStateChanged(bool playing);
    void positionChanged(qint64 ms);

protected:
    void changeEvent(QEvent* event) override;

    // Playback::View
    void playbackStarted() override;
    void playbackStopped() override;
    void positionChanged() override;
    void videoChanged() override;
    void audioChanged() override;
    // The audio output and the video output.
    void volumeChanged() override;
    void fullScreenChanged() override;
    // The observed main range.
    void rangeChanged(
        const Composition::Range* range, const Composition::Range* old, const Composition::Range* now) override;
    using Composition::Details::RangeViewBase::rangeChanged;

private:
    friend class Ui_PlayerControlPanel; // the form connects its controls to the private slots

private slots:
    void setVolume(int value);
    void showVolumeTooltip(int value);

private:
    const Composition::Range* range() const;
    const VideoOutput* videoOutput() const;
    State state() const { return m_playback.state; }
    void requestState(State state);
    // Moves the marker to `ms`; as a user seek also sets `user`, otherwise keeps it.
    void moveMarker(qint64 ms, bool userSeek);
    void moveMarkerQuietly(qint64 ms); // sets `user` false
    void endPendingRestore();
    void showPlayingState(bool playing);
    void showTime(qint64 ms);
    int volumeMaximum() const;

    bool restorePending = false;
    qint64 pendingPosition = 0;
    State pendingState = State::None;
    std::unique_ptr<Ui_PlayerControlPanel> m_form;
    bool syncingWidgets = false;
    Playback::Object m_playback;
    Composition::Marker m_marker;
    AudioOutput m_audioOutput;
    QColor m_timerIdleColor;
    QColor m_timerActiveColor;
    std::unique_ptr<LedFormatter> m_ledFormatter;
    std::unique_ptr<VideoDownScaler> m_downScaler;
};
