// The voice-over panel on its workspace page over the real capture controller, with the player's side played by the
// test: a transport that owns the position marker and adds its playback record to a stand-in playback owner, as the
// player control panel does, and then reports positions and stops when the test says so. Logs of what the count-down
// record showed and of the capture record's states, each with the time it came.
#pragma once

#include "PanelWorld.h"
#include "VoiceOverWidget.h"
#include "WorkspaceWidget.h"

#include "Capture/View.h"
#include "Playback/View.h"
#include "Timeline/Object.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VoiceOverTest {

using CaptureState = Capture::Audio::State;
using PlaybackState = Playback::Object::State;

// The player control panel's side: the marker it owns and the playback record it adds, with a log of the states the
// record went through.
class Transport : public Playback::View
{
public:
    explicit Transport(bool withMedia = true)
        : Message::Details::Agent("Test::Transport", false)
    {
        Message::View<Composition::Marker>::doAdd(&marker, true);
        playback.position = &marker;
        if (withMedia) {
            playback.video = &video;
            playback.audio = &audio;
        }
        Message::View<Playback::Object>::doAdd(&playback, false);
    }
    ~Transport() override
    {
        if (playbackIsObserved(&playback))
            Message::View<Playback::Object>::doRemove(&playback);
        Message::View<Composition::Marker>::doRemove(&marker);
    }
    void setState(PlaybackState state)
    {
        auto chain = playbackChange(&playback);
        chain.value->state = state;
    }
    // A position report of the running player.
    void report(long long ms)
    {
        auto chain = markerChange(&marker);
        chain.value->position = ms;
        chain.value->user = false;
    }
    // A seek of the user's.
    void seek(long long ms)
    {
        auto chain = markerChange(&marker);
        chain.value->position = ms;
        chain.value->user = true;
    }

    QElapsedTimer clock;
    std::vector<std::pair<PlaybackState, long long>> states; // each state with the ms on `clock`
    Composition::Marker marker;
    Media::Video video;
    Media::Audio audio;
    Playback::Object playback;

protected:
    void stateChanged(const Playback::Object* record) override
    {
        states.emplace_back(record->state, clock.isValid() ? clock.elapsed() : 0);
    }
    using Playback::View::stateChanged;
};

// Notes every number the count-down record shows (-1 when it is taken away), with the ms on `clock`.
class CountDownLog : public Capture::Details::CountDownViewBase
{
public:
    CountDownLog()
        : Message::Details::Agent("Test::CountDownLog", false)
    {
        observeAllNewObjects(true);
        clock.start();
    }
    std::vector<int> values() const
    {
        std::vector<int> result;
        for (const auto& entry : shown)
            result.push_back(entry.first);
        return result;
    }
    bool showing() const { return !knownObjects().empty(); }

    QElapsedTimer clock;
    std::vector<std::pair<int, long long>> shown;

protected:
    void countDownAdded(const Capture::CountDown* record) override
    {
        shown.emplace_back(record->value, clock.elapsed());
    }
    void countDownChanged(const Capture::CountDown* record, const Capture::CountDown* old) override
    {
        shown.emplace_back(record->value, clock.elapsed());
    }
    void countDownRemoved(const Capture::CountDown*) override { shown.emplace_back(-1, clock.elapsed()); }
    using Capture::Details::CountDownViewBase::countDownChanged;
};

// The panel hosted on the voice-over page of a shown workspace, bound as the main window binds it.
struct Page
{
    explicit Page(const Transport* transport, const Timeline::Object* timeline, bool initialise = true)
    {
        workspace.setPlayback(transport ? &transport->playback : nullptr);
        workspace.setTimeline(timeline);
        workspace.resize(640, 420);
        workspace.show();
        (void)QTest::qWaitForWindowExposed(&workspace);
        workspace.gotoVoiceOverPage();
        if (initialise)
            workspace.init();
    }

    VoiceOverWidget& panel() const { return *workspace.voiceOverWidget(); }
    template <class W> W* child(const char* name) const { return workspace.voiceOverWidget()->findChild<W*>(name); }
    QComboBox* devices() const { return child<QComboBox>("devicesComboBox"); }
    QComboBox* qualities() const { return child<QComboBox>("audioQualityComboBox"); }
    QLabel* error() const { return child<QLabel>("errorLabel"); }
    QTimer* messageTimer() const { return child<QTimer>("messageTimer"); }
    int page() const { return child<QStackedWidget>("stackedWidget")->currentIndex(); }
    bool listsEnabled() const { return devices()->isEnabled() && qualities()->isEnabled(); }
    bool listsDisabled() const { return !devices()->isEnabled() && !qualities()->isEnabled(); }
    void start() { QTest::mouseClick(child<QToolButton>("startButton"), Qt::LeftButton); }
    void stop() { QTest::mouseClick(child<QToolButton>("stopButton"), Qt::LeftButton); }
    std::vector<std::string> deviceNames() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < devices()->count(); ++i)
            names.push_back(devices()->itemText(i).toStdString());
        return names;
    }

    WorkspaceWidget workspace;
};

// Notes the states of every capture record, with the ms on `clock`; the panel's record is the first it knows.
class CaptureLog : public Capture::AudioView
{
public:
    CaptureLog()
        : Message::Details::Agent("Test::CaptureLog", false)
    {
        observeAllNewObjects(true);
        clock.start();
    }
    const Capture::Audio* record() const { return knownObjects().empty() ? nullptr : knownObjects().begin()->first; }
    std::vector<CaptureState> stateList() const
    {
        std::vector<CaptureState> result;
        for (const auto& entry : states)
            result.push_back(entry.first);
        return result;
    }

    QElapsedTimer clock;
    std::vector<std::pair<CaptureState, long long>> states;

protected:
    void audioChanged(const Capture::Audio* record, const Capture::Audio* old) override
    {
        if (old->state != record->state)
            states.emplace_back(record->state, clock.elapsed());
    }
    using Capture::AudioView::audioChanged;
};

// Runs the event loop until `done` holds or `ms` have passed; whether it holds.
inline bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace VoiceOverTest
