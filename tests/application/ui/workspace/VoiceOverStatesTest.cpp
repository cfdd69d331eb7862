// The voice-over panel's states over the real capture controller and a generated input device, with the player's
// side played by the test: the count-down and the take it starts, the stops that end a count-down, a wait for
// playback or a take, the failures the capture side reports, device lists that change under the panel, the
// playhead kept within the video, and the level meter and volume.
#include "VoiceOverWorld.h"

#include "Capture/CaptureFixture.h"

#include "Capture/RecordedFile.h"
#include "FakeAudioBackend.h"

#include "logic/Capture/Controller.h"
#include "logic/Capture/Engine.h"

#include "Timeline/Clip.h"
#include "widget/QLedMatrix.h"

#include <QDir>
#include <QSignalSpy>
#include <QThread>

#include <boost/exception/exception.hpp>
#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

using namespace VoiceOverTest;
using CaptureTest::runFor;

// A timeline whose video track ends at `videoEnd` (no video clip when 0), with a free audio clip reaching further.
struct Project
{
    // The video is split into two clips, so its end has to be found over several clips. The second
    // one gets the remainder, which keeps an odd length exact: 4001 becomes 2000 and 2001. The
    // music runs 5000 ms past the video, so an end taken over all tracks would be 9000 instead of
    // 4000 and fail the playhead test.
    explicit Project(long long videoEnd = 4000)
    {
        if (videoEnd > 0) {
            add(first, Timeline::VideoTrack, 0, videoEnd / 2);
            add(second, Timeline::VideoTrack, videoEnd / 2, videoEnd - videoEnd / 2);
        }
        add(music, Timeline::FreeAudioTrack, 0, videoEnd + 5000);
    }
    void add(const Timeline::Clip& clip, Timeline::TrackType track, long long at, long long length)
    {
        Timeline::ClipTiming timing;
        timing.track = track;
        timing.timestamp = at;
        timing.duration = length;
        // The map holds the address of the clip, so clips have to outlive the timeline. The member
        // order below sees to that: the timeline is declared last and destroyed first.
        timeline.clips[&clip] = timing;
    }
    Timeline::Clip first, second, music;
    Timeline::Object timeline;
};

// Writes into a capture record it observes, as the capture controller's poll does, and counts its changes.
class RecordWriter : public Capture::AudioView
{
public:
    // The agent is a virtual base, so this most derived class has to initialise it itself.
    explicit RecordWriter(const Capture::Audio* record)
        : Message::Details::Agent("Test::Poll", false)
        , record(record)
    {
        audioObserve(record);
    }
    // No send is called here: the change goes out when the chain is destroyed at the end of this
    // function. Callers can therefore check the panel as soon as edit returns.
    void edit(const std::function<void(Capture::Audio&)>& how)
    {
        auto chain = audioChange(record);
        how(*chain.value);
    }
    int changes = 0;

protected:
    // Counts this writer's own edits as well, so a test takes its baseline after its last edit.
    void audioChanged(const Capture::Audio*, const Capture::Audio*) override { ++changes; }
    using Capture::AudioView::audioChanged;

private:
    const Capture::Audio* record;
};

// Counts the device lists the capture controller sends.
class ListCounter : public Message::Subscriber<Capture::AudioDeviceListNotification>
{
public:
    ListCounter()
        : Message::Details::Agent("Test::ListCounter", false)
    {
        subscribe(nullptr);
    }
    // The count alone is enough: a test remembers it, changes the devices and waits for it to
    // grow.
    void notify(const Capture::AudioDeviceListNotification&) override { ++lists; }
    int lists = 0;
};

class VoiceOverStates : public CaptureTest::CaptureFixture
{
protected:
    void SetUp() override
    {
        // The input has to be in place before the controller is created, and TearDown lets the
        // controller go before the fixture beneath it.
        useInput(CaptureTest::toneInput());
        controller = std::make_unique<Capture::Controller>();
    }
    void TearDown() override
    {
        controller.reset();
        CaptureTest::CaptureFixture::TearDown();
    }

    // Starts a take and plays the count-down through to the playback request.
    void countDown(Page& page)
    {
        // On return playback has been requested, but the record is still only prepared. The caller
        // has to report a position to begin the take. A failed assertion here leaves just this
        // helper, not the test that called it.
        page.start();
        ASSERT_TRUE(waitFor([&] { return transport.playback.state == PlaybackState::Playing; }, 6000));
    }
    // Valid only while an initialised page lives, since the panel adds the record and removes it
    // when destroyed.
    const Capture::Audio& record() const { return *captures.record(); }

    std::unique_ptr<Capture::Controller> controller;
    CaptureLog captures;
    CountDownLog countDowns;
    PlayerTest::PlaybackOwner player;
    Transport transport;
    Project project;
};

TEST_F(VoiceOverStates, ACountDownOfThreeSecondsThenTheTakeBeginsAtTheFirstPositionReport)
{
    Page page(&transport, &project.timeline);
    ASSERT_NE(captures.record(), nullptr) << "init added the capture record";
    // The record already names the device before the user has picked one.
    EXPECT_EQ(record().deviceId, onlyInput());
    EXPECT_EQ(page.deviceNames().size(), 1u);
    QSignalSpy requested(&page.panel(), &VoiceOverWidget::audioCaptureRequested);
    // Chosen before the start, as the lists are disabled from the start until the take is over.
    page.qualities()->setCurrentIndex(2);
    transport.seek(1500);
    transport.setState(PlaybackState::Playing); // a start while the project plays stops it first
    transport.clock.start();
    countDowns.clock.start();

    page.start();
    EXPECT_EQ(transport.playback.state, PlaybackState::Stopped);
    EXPECT_EQ(page.page(), 1);
    EXPECT_TRUE(page.listsDisabled());
    EXPECT_EQ(record().state, CaptureState::Prepared) << "the device is open for its level";
    EXPECT_EQ(countDowns.values(), (std::vector<int> { 3 }));
    EXPECT_EQ(transport.marker.position, 1500) << "a playhead inside the video stays";

    ASSERT_TRUE(waitFor([&] { return transport.playback.state == PlaybackState::Playing; }, 6000));
    // No -1 yet: the number is still on the preview although playback has been requested.
    ASSERT_EQ(countDowns.values(), (std::vector<int> { 3, 2, 1 }));
    // One number a second; a coarse timer may fire up to 5 % early, a loaded machine runs it late.
    for (int i = 1; i < 3; ++i) {
        EXPECT_GE(countDowns.shown[i].second - countDowns.shown[i - 1].second, 850) << i;
        EXPECT_LE(countDowns.shown[i].second - countDowns.shown[i - 1].second, 1500) << i;
    }
    EXPECT_GE(transport.states.back().second, 2750) << "playback is asked for after 3 s";
    EXPECT_LE(transport.states.back().second, 3800);
    // The request is made once, at the end of the count-down and not at each tick.
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(record().state, CaptureState::Prepared) << "nothing is recorded before playback reports";
    EXPECT_EQ(page.page(), 1);
    EXPECT_TRUE(countDowns.showing()) << "1 stays until the take begins";

    // The position report starts the recording, not the request for playback, so sound and picture
    // begin together even if the player needs time to get going.
    transport.report(1540);
    EXPECT_EQ(record().state, CaptureState::Recording);
    EXPECT_EQ(record().quality, 2) << "the quality chosen before the start";
    EXPECT_FALSE(countDowns.showing());
    EXPECT_EQ(countDowns.values().back(), -1);
    const QString file = *record().filePath;
    transport.report(1580); // later reports change nothing
    // A second report that started the take again would add a state to this list.
    EXPECT_EQ(captures.stateList(), (std::vector<CaptureState> { CaptureState::Prepared, CaptureState::Recording }));

    runFor(600);
    page.stop();
    EXPECT_EQ(record().state, CaptureState::Idle);
    EXPECT_EQ(transport.playback.state, PlaybackState::Stopped) << "the end of a take stops playback";
    EXPECT_EQ(page.page(), 0);
    EXPECT_TRUE(page.listsEnabled());
    CaptureTest::expectCompleteWav(file);
    EXPECT_EQ(recordings().size(), 1);
}

TEST_F(VoiceOverStates, EveryStopDuringTheCountDownCancelsItWithoutAFile)
{
    struct Case
    {
        const char* name;
        // Ends the count-down from one side: the panel, the player or the workspace.
        std::function<void(Page&, Transport&)> stop;
    };
    const std::vector<Case> cases {
        { "the stop button", [](Page& page, Transport&) { page.stop(); } },
        { "playback started from the transport", [](Page&, Transport& t) { t.setState(PlaybackState::Playing); } },
        { "the page left", [](Page& page, Transport&) { page.workspace.gotoAddMediaPage(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page(&transport, &project.timeline);
        // The log belongs to the fixture and still holds the numbers of the case before.
        countDowns.shown.clear();
        page.start();
        // Two numbers mean that the count-down is about 1 s in, with the 1 and the request for
        // playback still to come.
        ASSERT_TRUE(waitFor([&] { return countDowns.values().size() == 2; }, 3000));
        ASSERT_EQ(countDowns.values(), (std::vector<int> { 3, 2 }));
        c.stop(page, transport);
        EXPECT_FALSE(countDowns.showing());
        EXPECT_EQ(page.page(), 0);
        EXPECT_TRUE(page.listsEnabled());
        EXPECT_EQ(record().state, CaptureState::Idle);
        // Longer than the two ticks that were left, so a timer that was still running would have
        // shown the 1 and asked for playback by now.
        runFor(2200);
        EXPECT_EQ(countDowns.values(), (std::vector<int> { 3, 2, -1 })) << "the timer stopped";
        EXPECT_TRUE(recordings().isEmpty());
        // The second case leaves playback running. Without this the next case would begin with a
        // start over a playing project.
        transport.setState(PlaybackState::Stopped);
    }
}

TEST_F(VoiceOverStates, EveryEndOfATakeLeavesACompleteFile)
{
    struct Case
    {
        const char* name;
        // Ends the running take from one side, as in the count-down test, with two ways for the
        // player to do it.
        std::function<void(Page&, Transport&)> end;
    };
    const std::vector<Case> cases {
        { "the stop button", [](Page& page, Transport&) { page.stop(); } },
        { "playback paused", [](Page&, Transport& t) { t.setState(PlaybackState::Stopped); } },
        { "the player stepping", [](Page&, Transport& t) { t.setState(PlaybackState::StepForward); } },
        { "the page left", [](Page& page, Transport&) { page.workspace.gotoTitlesPage(); } },
    };
    // The recordings folder is kept from case to case, so the number of files has to grow by
    // exactly one per take.
    int takes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page page(&transport, &project.timeline);
        countDown(page);
        transport.report(100);
        ASSERT_EQ(record().state, CaptureState::Recording);
        ++takes;
        // Copied while the take runs, as the record may change once it has ended.
        const QString file = *record().filePath;
        runFor(400);
        c.end(page, transport);
        EXPECT_EQ(record().state, CaptureState::Idle);
        // Not compared with Stopped, because the stepping case puts the player into a state of its
        // own.
        EXPECT_NE(transport.playback.state, PlaybackState::Playing);
        EXPECT_EQ(page.page(), 0);
        EXPECT_TRUE(page.listsEnabled());
        CaptureTest::expectCompleteWav(file);
        EXPECT_EQ(recordings().size(), takes);
    }
}

TEST_F(VoiceOverStates, AStopWhileWaitingForPlaybackCancelsTheTake)
{
    Transport silent(false); // a playback with neither video nor audio is never started
    Page page(&silent, &project.timeline);
    QSignalSpy requested(&page.panel(), &VoiceOverWidget::audioCaptureRequested);
    page.start();
    // The signal is emitted although this playback cannot start, which makes it the one sign that
    // the count-down is over.
    ASSERT_TRUE(waitFor([&] { return requested.count() == 1; }, 6000));
    // The ticking has ended, so the panel now waits for a position report alone, with the 1 left
    // on the preview.
    EXPECT_FALSE(page.child<QTimer>("countdownTimer")->isActive());
    EXPECT_EQ(silent.playback.state, PlaybackState::None) << "no playback was asked for";
    EXPECT_EQ(page.page(), 1);
    EXPECT_TRUE(countDowns.showing());
    EXPECT_EQ(countDowns.values().back(), 1);
    EXPECT_EQ(record().state, CaptureState::Prepared);

    page.stop();
    EXPECT_EQ(page.page(), 0);
    EXPECT_FALSE(countDowns.showing());
    EXPECT_EQ(record().state, CaptureState::Idle);
    EXPECT_TRUE(page.listsEnabled());
    // The stop must also drop the wait itself. If it did not, this report would begin a take
    // nobody asked for.
    silent.report(700);
    EXPECT_EQ(record().state, CaptureState::Idle) << "a later position change starts nothing";
    EXPECT_TRUE(recordings().isEmpty());
}

TEST_F(VoiceOverStates, ACaptureFailureReturnsToIdleWithItsReasonForTenSeconds)
{
    Page page(&transport, &project.timeline);
    countDown(page);
    transport.report(100);
    ASSERT_EQ(record().state, CaptureState::Recording);
    // The engine's worker fails; the next poll ends the take in the error state.
    std::thread worker([&] {
        // Raised on another thread, as a failing worker would do it.
        controller->engineOf(captures.record())->OnException(boost::copy_exception(std::runtime_error("full")));
    });
    // Joined before the poll, so the failure is certain to be there when the poll looks for it.
    worker.join();
    // Called by hand in place of the controller's timer. The record and the panel learn of the
    // failure here, on the test's own thread.
    controller->poll();
    EXPECT_EQ(record().state, CaptureState::Failed);
    EXPECT_EQ(transport.playback.state, PlaybackState::Stopped);
    EXPECT_EQ(page.page(), 0);
    EXPECT_TRUE(page.listsEnabled());
    EXPECT_FALSE(page.error()->isHidden());
    EXPECT_EQ(page.error()->text(), "Error was encountered while saving captured audio");
    ASSERT_NE(page.messageTimer(), nullptr);
    // A single shot of 10 s takes the message away again.
    EXPECT_TRUE(page.messageTimer()->isActive());
    EXPECT_TRUE(page.messageTimer()->isSingleShot());
    EXPECT_EQ(page.messageTimer()->interval(), 10000);

    // The next start sets the record back to idle first, and the take that begins hides the message.
    countDown(page);
    EXPECT_FALSE(page.error()->isHidden()) << "still within its 10 s";
    transport.report(200);
    EXPECT_EQ(record().state, CaptureState::Recording);
    EXPECT_TRUE(page.error()->isHidden());
    page.stop();
    // The Idle between Failed and the second Prepared is the reset made by the new start. A failed
    // record is not opened again directly.
    EXPECT_EQ(captures.stateList(),
        (std::vector<CaptureState> { CaptureState::Prepared, CaptureState::Recording, CaptureState::Failed,
            CaptureState::Idle, CaptureState::Prepared, CaptureState::Recording, CaptureState::Idle }));

    // A message goes when its time has run out.
    page.error()->show();
    // Restarts the panel's own timer with 1 ms, which tests what its timeout does without waiting
    // for 10 s.
    page.messageTimer()->start(1);
    EXPECT_TRUE(waitFor([&] { return page.error()->isHidden(); }, 2000));
}

TEST_F(VoiceOverStates, DestroyingThePanelDuringATakeLeavesACompleteFile)
{
    // Held by pointer so that the panel can be destroyed in the middle of the take.
    auto page = std::make_unique<Page>(&transport, &project.timeline);
    countDown(*page);
    transport.report(100);
    ASSERT_EQ(record().state, CaptureState::Recording);
    // The path has to be copied now, because the record that holds it disappears with the panel.
    const QString file = *record().filePath;
    runFor(300);
    // The destructor has to do what a stop does: finish the file, stop playback and take the
    // number off the preview.
    page.reset();
    EXPECT_EQ(captures.record(), nullptr) << "the panel removed its record";
    EXPECT_EQ(transport.playback.state, PlaybackState::Stopped);
    EXPECT_FALSE(countDowns.showing());
    CaptureTest::expectCompleteWav(file);
}

TEST_F(VoiceOverStates, ThePlayheadIsKeptWithinTheVideo)
{
    struct Case
    {
        const char* name;
        // The end of the video in ms. With 0 the project has music only, and the playhead goes
        // back to the start.
        long long videoEnd;
        long long playhead;
        long long expected;
    };
    const std::vector<Case> cases {
        { "past the video's end", 4000, 6500, 4000 },
        { "exactly at the end", 4000, 4000, 4000 },
        { "inside the video", 4000, 2500, 2500 },
        { "no clip on the video track", 0, 1200, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the page, so that the timeline outlives the panel bound to it.
        Project clamped(c.videoEnd);
        Page page(&transport, &clamped.timeline);
        transport.seek(c.playhead);
        page.start();
        EXPECT_EQ(transport.marker.position, c.expected);
        EXPECT_TRUE(transport.marker.user) << "the marker's other fields are copied";
        // Ends the count-down that the start began, so the next case finds an idle panel.
        page.stop();
    }
}

TEST_F(VoiceOverStates, AStartWithoutPlaybackOrTimelineOrRecordDoesNothing)
{
    struct Case
    {
        const char* name;
        bool playback;
        bool timeline;
        // Whether the page is initialised. Without that step there is no capture record.
        bool init;
    };
    for (const Case& c : { Case { "no playback", false, true, true }, Case { "no timeline", true, false, true },
             Case { "no capture record", true, true, false } }) {
        SCOPED_TRACE(c.name);
        Page page(c.playback ? &transport : nullptr, c.timeline ? &project.timeline : nullptr, c.init);
        // Well past the video's end at 4000, so a start that got as far as moving the playhead
        // would be caught below.
        transport.seek(9000);
        page.start();
        EXPECT_EQ(page.page(), 0);
        EXPECT_FALSE(countDowns.showing());
        EXPECT_EQ(transport.marker.position, 9000);
        if (c.init)
            EXPECT_EQ(record().state, CaptureState::Idle);
        else
            EXPECT_EQ(captures.record(), nullptr);
        // A stop with nothing running has to be harmless too.
        page.stop();
        runFor(1200);
        // Not even a -1 may be logged: neither the refused start nor the stop touches the preview.
        // The log is not cleared between the cases, so this holds for all of them together.
        EXPECT_TRUE(countDowns.shown.empty());
    }
}

TEST_F(VoiceOverStates, TheMeterAndTheSliderFollowTheRecord)
{
    Page page(&transport, &project.timeline);
    // No theme is loaded here, so the test sets two opaque colours that it can tell apart.
    page.panel().setPeakIdleColor(QColor(0xFF202020));
    page.panel().setPeakActiveColor(QColor(0xFF30D030));
    RecordWriter poll(captures.record()); // writes the record as the controller's poll does
    auto* meter = page.child<QLedMatrix>("peakValue");
    struct Case
    {
        double peak;
        int lit;
    };
    for (const Case c : { Case { 0.0, 0 }, Case { 0.5, 3 }, Case { 1.0, 5 }, Case { 0.25, 1 } }) {
        SCOPED_TRACE(c.peak);
        poll.edit([&](Capture::Audio& value) { value.peakValue = c.peak; });
        for (int column = 0; column < 5; ++column) {
            // Row 0 is at the top and the lit rows are the last ones. A peak of 0.5 lights 3 of 5,
            // so rows 0 and 1 have the idle colour and rows 2 to 4 the active one.
            for (int row = 0; row < 5; ++row)
                EXPECT_EQ(meter->colorAt(row, column), row < 5 - c.lit ? 0xFF202020u : 0xFF30D030u)
                    << "row " << row << " column " << column;
        }
    }

    auto* slider = page.child<QSlider>("volumeSlider");
    // From the record to the slider first, then from the slider back to the record.
    poll.edit([](Capture::Audio& value) { value.volume = 37; });
    EXPECT_EQ(slider->value(), 37);
    // Taken after the edit above, so only changes caused by the slider are counted from here.
    const int changes = poll.changes;
    slider->setValue(64);
    EXPECT_EQ(record().volume, 64) << "the slider's move reaches the record";
    // The changed record comes back to the panel, which sets its slider again. If that counted as
    // a new move, a second request would show up here.
    EXPECT_EQ(poll.changes, changes + 1) << "one change request, none back from the slider it moved";
    auto* manager = Korrin::AudIO::AudioDeviceManager::Instance();
    // The volume goes on to the device itself, turned from 64 of 100 into a factor of 0.64.
    EXPECT_FLOAT_EQ(manager->GetInputMasterVolume(manager->FindDeviceByUid(record().deviceId).id), 0.64f);
}

// The device lists of the fake device library, which the device manager's thread polls.
class VoiceOverDevices : public CaptureTest::CaptureFixture
{
protected:
    void SetUp() override
    {
        backend = std::make_shared<AudioTestSupport::FakeAudioBackend>();
        backend->setDevices({ Korrin::AudIO::MakeDeviceInfo("alsa_input.usb-mic", 1),
            Korrin::AudIO::MakeDeviceInfo("alsa_input.webcam", 1) });
        // Installed before the controller is created, so the first list the controller gets is
        // already the one with both devices.
        useBackend(backend);
        controller = std::make_unique<Capture::Controller>();
    }
    void TearDown() override
    {
        controller.reset();
        CaptureTest::CaptureFixture::TearDown();
    }
    // Hands the manager a new list and waits until the panel has shown it.
    void plug(Page& page, std::vector<Korrin::AudIO::AudioDeviceInfo> devices, std::vector<std::string> names)
    {
        // Read before the devices change, so the new list cannot be counted into the starting
        // value.
        const int before = lists.lists;
        backend->setDevices(std::move(devices));
        ASSERT_TRUE(waitFor([&] { return lists.lists > before; }, 8000)) << "the manager's poll saw the change";
        auto shown = page.deviceNames();
        // The panel's order follows the list it was given, so the names are sorted first. Callers
        // have to pass the expected names in sorted order.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, names);
    }

    std::shared_ptr<AudioTestSupport::FakeAudioBackend> backend;
    std::unique_ptr<Capture::Controller> controller;
    ListCounter lists;
    CaptureLog captures;
    PlayerTest::PlaybackOwner player;
    Transport transport;
    Project project;
};

TEST_F(VoiceOverDevices, AVanishedDeviceIsNamedAndTheListFallsBackToItsFirstEntry)
{
    Page page(&transport, &project.timeline);
    ASSERT_EQ(page.devices()->count(), 2);
    // Found by its text, since its place in the list is not what this test is about.
    page.devices()->setCurrentIndex(page.devices()->findText("webcam"));
    ASSERT_EQ(page.devices()->currentText(), "webcam");
    // The list shows the short name, while the record keeps the full device id.
    EXPECT_EQ(captures.record()->deviceId, "alsa_input.webcam");

    // The same devices in another order: the choice stays, nothing is said.
    plug(page,
        { Korrin::AudIO::MakeDeviceInfo("alsa_input.webcam", 1),
            Korrin::AudIO::MakeDeviceInfo("alsa_input.usb-mic", 1) },
        { "usb-mic", "webcam" });
    // The webcam has moved from second to first place in the list handed over, so the panel has to
    // keep its choice by device and not by index.
    EXPECT_EQ(page.devices()->currentText(), "webcam");
    EXPECT_EQ(captures.record()->deviceId, "alsa_input.webcam");
    EXPECT_TRUE(page.error()->isHidden());

    // The chosen device goes.
    plug(page, { Korrin::AudIO::MakeDeviceInfo("alsa_input.usb-mic", 1) }, { "usb-mic" });
    EXPECT_EQ(page.devices()->currentIndex(), 0);
    // The fallback reaches the record as well. Otherwise the next take would ask for a device that
    // is gone.
    EXPECT_EQ(captures.record()->deviceId, "alsa_input.usb-mic");
    EXPECT_FALSE(page.error()->isHidden());
    EXPECT_EQ(page.error()->text(), "Device webcam has been disconnected");
    // There is still a device to set a volume for, unlike after the next step.
    EXPECT_TRUE(page.child<QSlider>("volumeSlider")->isEnabled());

    // Every device goes: the list is empty, the volume cannot be set, and a start cannot find a device.
    plug(page, {}, {});
    EXPECT_EQ(page.error()->text(), "Device usb-mic has been disconnected");
    EXPECT_EQ(captures.record()->deviceId, "");
    EXPECT_FALSE(page.child<QSlider>("volumeSlider")->isEnabled());
    page.start();
    // The start fails at once rather than after the count-down, because the device is opened when
    // the start is clicked.
    EXPECT_EQ(captures.record()->state, CaptureState::Failed);
    // The new reason replaces the message about the lost device, which was still showing.
    EXPECT_EQ(page.error()->text(), "Can't find a device");
    EXPECT_EQ(page.page(), 0);
    EXPECT_TRUE(page.listsEnabled());
    EXPECT_EQ(transport.playback.state, PlaybackState::Stopped);
    runFor(1300);
    EXPECT_EQ(transport.playback.state, PlaybackState::Stopped) << "the count-down went with the failure";
}

TEST_F(VoiceOverDevices, AListFromTheLibrarysThreadIsHandledOnTheGuiThreadAndEndsACountDown)
{
    Page page(&transport, &project.timeline);
    page.start();
    ASSERT_EQ(page.page(), 1);
    auto handler = boost::make_shared<Capture::AudioSystemEventHandler>(controller.get());
    // The list passed here is empty, yet the panel shows two devices at the end, so the call
    // serves as a signal and the entries come from elsewhere.
    std::thread library([&] { handler->OnAudioDevicesChanged({}); });
    // Joining does not run the event loop, so the panel has had no chance to react when the next
    // line looks at it.
    library.join();
    EXPECT_EQ(page.page(), 1) << "nothing ran on the library's thread";
    // Waiting runs the loop, and the list is handled there. Even a list with the same devices ends
    // the count-down.
    EXPECT_TRUE(waitFor([&] { return page.page() == 0; }, 2000)) << "the list, handled in the loop, stopped it";
    // Idle and not Failed: the count-down was cancelled, which is not an error of the device.
    EXPECT_EQ(captures.record()->state, CaptureState::Idle);
    EXPECT_EQ(page.devices()->count(), 2);
    EXPECT_TRUE(page.error()->isHidden()) << "the same list says nothing";
}

} // namespace
