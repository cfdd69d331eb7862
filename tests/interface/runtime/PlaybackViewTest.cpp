// Playback views: transport changes, and the position marker that a view follows for each playback it knows.
#include "Playback/View.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;
using PlaybackState = Playback::Object::State;

// The player control panel's part: owns the position markers and moves them.
class MarkerOwner : public Composition::MarkerView
{
public:
    // `Agent` is not a direct base of this class. It can be initialised here because it is a
    // virtual base, which the most derived class has to construct itself.
    MarkerOwner()
        : Message::Details::Agent("MarkerOwner", false)
    { }
    void own(Composition::Marker* marker) { Message::View<Composition::Marker>::doAdd(marker, true); }
    // The marker is passed as const and is written through `chain.value`, which makes the change
    // visible to the views that follow it. The callers look at the journal after this method has
    // returned and `chain` has been destroyed.
    void move(const Composition::Marker* marker, long long position)
    {
        auto chain = Message::View<Composition::Marker>::change(marker);
        chain.value->position = position;
    }
    using Composition::MarkerView::markerIsObserved;
};

// Turns each hook that the view calls into a journal line, so that a test can compare both which
// hooks ran and their order. The inherited members that the tests call directly are made public.
class PlaybackRecorder : public Playback::View
{
public:
    PlaybackRecorder()
        : Message::Details::Agent("PlaybackRecorder", false)
    { }
    // The base is spelled out because this class has a playback side and a marker side, each with
    // its own `doAdd`.
    void own(Playback::Object* playback) { Message::View<Playback::Object>::doAdd(playback, true); }
    // Runs the callback on the record inside one change, so several fields set by one callback
    // reach the view together as a single edit.
    void edit(Playback::Object* playback, const std::function<void(Playback::Object&)>& change)
    {
        auto chain = Message::View<Playback::Object>::change(playback);
        change(*chain.value);
    }
    // The marker side of the view, as a player view that also owns the position marker has it.
    void ownMarker(Composition::Marker* marker) { Message::View<Composition::Marker>::doAdd(marker, true); }
    using Composition::MarkerView::markerIsObserved;
    using Composition::MarkerView::markerObserve;

    Journal journal;

protected:
    void videoChanged() override { journal.push_back("video"); }
    void audioChanged() override { journal.push_back("audio"); }
    void positionChanged(const Playback::Object* record) override
    {
        // The entry carries the id of the playback, not of the marker, so a test can tell for
        // which playback the hook ran.
        journal.push_back("position " + std::to_string(record->GetObjectId().value()));
    }
    void stateChanged() override { journal.push_back("state"); }
    void playbackStarted() override { journal.push_back("started"); }
    void playbackStopped() override { journal.push_back("stopped"); }
};

TEST(PlaybackViews, TransportChangesFireInOrder)
{
    const Media::Video video;
    const Media::Audio audio;
    // A step is not playing: going from `Playing` to `StepForward` reports a stop and the way back
    // reports a start, while `Stopped` to `StepBack` changes the state and nothing more.
    const struct
    {
        const char* name;
        PlaybackState before;
        std::function<void(Playback::Object&)> change;
        Journal expected;
    } cases[] = {
        { "playing to step forward", PlaybackState::Playing,
            [](Playback::Object& p) { p.state = PlaybackState::StepForward; }, { "state", "stopped" } },
        { "step forward to playing", PlaybackState::StepForward,
            [](Playback::Object& p) { p.state = PlaybackState::Playing; }, { "state", "started" } },
        { "stopped to step back", PlaybackState::Stopped,
            [](Playback::Object& p) { p.state = PlaybackState::StepBack; }, { "state" } },
        { "busy and waiting only", PlaybackState::Playing,
            [](Playback::Object& p) {
                // The two flags change while the state stays `Playing`, and the empty journal
                // expected here shows that they have no hook of their own.
                p.isBusy = true;
                p.isWaiting = true;
            },
            {} },
        { "streams", PlaybackState::Stopped,
            [&](Playback::Object& p) {
                // Audio is assigned before video, yet the journal expects "video" first: the order
                // of the hooks comes from the view, not from the order of the assignments.
                p.audio = &audio;
                p.video = &video;
            },
            { "video", "audio" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The playback is declared before the view, so it outlives the view that refers to it.
        Playback::Object playback;
        playback.state = c.before;
        PlaybackRecorder view;
        view.own(&playback);
        // Drops whatever registering the playback recorded, so that the journal holds just the
        // effects of the edit.
        view.journal.clear();
        view.edit(&playback, c.change);
        EXPECT_EQ(view.journal, c.expected);
    }
}

class PlaybackViewsWithMarkers : public ::testing::Test
{
protected:
    PlaybackViewsWithMarkers()
    {
        // The panel owns both markers, while the view knows only the playback, which has no marker
        // yet. Each test attaches one as it needs.
        panel.own(&first);
        panel.own(&second);
        view.own(&playback);
        view.journal.clear();
    }
    std::string position() const { return "position " + std::to_string(playback.GetObjectId().value()); }

    // The records come before the two agents, so the agents are destroyed first and do not outlive
    // what they point to.
    Composition::Marker first;
    Composition::Marker second;
    Playback::Object playback;
    MarkerOwner panel;
    PlaybackRecorder view;
};

TEST_F(PlaybackViewsWithMarkers, AMovingPositionReachesTheViewOfItsPlayback)
{
    // Setting `position` is enough to make the view observe the marker; no test code calls
    // `markerObserve` for it. Only the last journal entry is compared, so the edit may record
    // others before it.
    view.edit(&playback, [&](Playback::Object& p) { p.position = &first; });
    EXPECT_TRUE(view.markerIsObserved(&first));
    ASSERT_FALSE(view.journal.empty());
    EXPECT_EQ(view.journal.back(), position());

    view.journal.clear();
    panel.move(&first, 1200);
    // Both change hooks of the framework lead to the one marker hook.
    EXPECT_EQ(view.journal, Journal({ position(), position() }));

    view.journal.clear();
    // The panel owns this marker too, but the playback does not point to it, so its movement must
    // not reach the journal.
    panel.move(&second, 800);
    EXPECT_TRUE(view.journal.empty());
}

TEST_F(PlaybackViewsWithMarkers, AnotherMarkerReplacesTheFirst)
{
    view.edit(&playback, [&](Playback::Object& p) { p.position = &first; });
    // The second edit has to do two things: stop observing the old marker and start observing the
    // new one. If the first were kept, its next move would still be reported for this playback.
    view.edit(&playback, [&](Playback::Object& p) { p.position = &second; });
    EXPECT_FALSE(view.markerIsObserved(&first));
    EXPECT_TRUE(view.markerIsObserved(&second));

    view.journal.clear();
    panel.move(&first, 500);
    EXPECT_TRUE(view.journal.empty());
    panel.move(&second, 500);
    EXPECT_EQ(view.journal, Journal({ position(), position() }));
}

TEST_F(PlaybackViewsWithMarkers, ForgettingAPlaybackStopsFollowingItsMarker)
{
    view.edit(&playback, [&](Playback::Object& p) { p.position = &first; });
    // Cleared before the call, so the position entry checked below can come only from
    // `playbackForget`. Forgetting reports the position once more, and after that the marker's
    // moves are silent.
    view.journal.clear();

    view.playbackForget(&playback);

    EXPECT_FALSE(view.markerIsObserved(&first));
    ASSERT_FALSE(view.journal.empty());
    EXPECT_EQ(view.journal.back(), position());
    view.journal.clear();
    panel.move(&first, 300);
    EXPECT_TRUE(view.journal.empty());
}

TEST_F(PlaybackViewsWithMarkers, AMarkerTheViewOwnsStaysWhenThePlaybackLetsGoOfIt)
{
    Composition::Marker own;
    // Here the view holds the marker in its own right, besides following it for the playback.
    // Setting `position` to null ends the second relation only, so the marker must remain
    // observed.
    view.ownMarker(&own);
    view.edit(&playback, [&](Playback::Object& p) { p.position = &own; });
    view.edit(&playback, [&](Playback::Object& p) { p.position = nullptr; });
    EXPECT_TRUE(view.markerIsObserved(&own));
    EXPECT_EQ(view.journal.back(), position());
}

TEST_F(PlaybackViewsWithMarkers, AMarkerNoPlaybackUsesFiresNothing)
{
    // The view observes the marker directly with no playback behind it. The move has no playback
    // to be reported for, so the journal stays empty.
    view.markerObserve(&second);
    panel.move(&second, 100);
    EXPECT_TRUE(view.journal.empty());
}

} // namespace
