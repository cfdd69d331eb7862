// The player engine adapters against a recording player core over generated streams: the calls each mode makes, in
// order, the positions in microseconds, the alignment of the streams, and the audio the player receives.
#include "GeneratedMedia.h"

#include "logic/Core/ExecutorFactory.h"
#include "logic/Core/PlaybackExecutors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Korrin::Proc::IStreamAudio;
using Korrin::Proc::IStreamVideo;
using Lines = std::vector<std::string>;

// Writes down every call of the updater into the core, then lets the core do it.
class RecordingCore : public Korrin::Player::PlayerCoreImpl
{
public:
    // Registration goes through the sender and not through the core, so the sender needs its own
    // wrapper to land in the same list. That one shared list is what lets the tests check where
    // "register" and "unregister" fall among the core's calls.
    class Sender : public Korrin::Player::IPlayerEventSender
    {
    public:
        Sender(RecordingCore& core, Korrin::Player::IPlayerEventSender& real)
            : core(core)
            , real(real)
        { }
        void RegisterObserver(Korrin::Player::IPlayerEventObserver* observer) override
        {
            core.lines.push_back("register");
            real.RegisterObserver(observer);
        }
        void UnregisterObserver(Korrin::Player::IPlayerEventObserver* observer) override
        {
            core.lines.push_back("unregister");
            real.UnregisterObserver(observer);
        }

    private:
        RecordingCore& core;
        Korrin::Player::IPlayerEventSender& real;
    };

    // The base's sender is asked for by qualified name. At this point the base is built and the
    // object already counts as a RecordingCore, so an unqualified call would return the wrapper
    // itself and each registration would then recurse without end.
    RecordingCore()
        : sender(*this, *PlayerCoreImpl::GetEventSender())
    { }

    Korrin::Player::IPlayerEventSender* GetEventSender() override { return &sender; }
    void StopSync() override
    {
        lines.push_back("stop");
        PlayerCoreImpl::StopSync();
    }
    void StartSync() override
    {
        lines.push_back("start");
        PlayerCoreImpl::StartSync();
    }
    void SetBufferSize(unsigned int frames) override
    {
        lines.push_back("buffer " + std::to_string(frames));
        PlayerCoreImpl::SetBufferSize(frames);
    }
    void SetPositionSync(long long us) override
    {
        lines.push_back("position " + std::to_string(us));
        PlayerCoreImpl::SetPositionSync(us);
    }
    Statuses GetStatus() const override
    {
        // Reading the status is recorded as well, because the tests check that it is asked before
        // a start. The method is const and the list is not mutable, hence the cast. A negative
        // forcedStatus leaves the answer to the real core.
        const_cast<RecordingCore*>(this)->lines.push_back("status");
        return forcedStatus >= 0 ? Statuses(forcedStatus) : PlayerCoreImpl::GetStatus();
    }
    void GoToNextFrameSync() override
    {
        lines.push_back("next");
        PlayerCoreImpl::GoToNextFrameSync();
    }
    void GoToPrevFrameSync() override
    {
        lines.push_back("prev");
        PlayerCoreImpl::GoToPrevFrameSync();
    }
    void SetStreamsSync(boost::intrusive_ptr<IStreamVideo> video, boost::intrusive_ptr<IStreamAudio> audio) override
    {
        // The positions are read before the base gets the streams, so the line shows where the
        // updater left them and not where the core moves them. The audio argument is already the
        // converted stream, so the position comes from the composition's own audio, or is -1 when
        // none is watched. A missing stream is written as a dash, as in "streams video@0 -".
        std::string line = "streams";
        line += video ? " video@" + std::to_string(video->GetPosition()) : " -";
        line += audio ? " audio@" + std::to_string(watchedAudio ? watchedAudio->GetPosition() : -1) : " -";
        lines.push_back(line);
        // Only a real stream is kept, so a later call that takes the streams away does not lose
        // the last audio the player got.
        if (audio)
            given = audio;
        PlayerCoreImpl::SetStreamsSync(video, audio);
    }
    boost::intrusive_ptr<Korrin::Proc::IDataVideo> GetCurrentImage() const override
    {
        const_cast<RecordingCore*>(this)->lines.push_back("current image");
        return PlayerCoreImpl::GetCurrentImage();
    }
    void SetImageSync(boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame) override
    {
        lines.push_back(frame ? "image" : "no image");
        PlayerCoreImpl::SetImageSync(frame);
    }

    Lines lines;
    int forcedStatus = -1;
    boost::intrusive_ptr<IStreamAudio> watchedAudio; // the composition's audio, behind the player's converter
    boost::intrusive_ptr<IStreamAudio> given; // what the player got as audio

private:
    Sender sender;
};

class Observer : public Korrin::Player::IPlayerEventObserver, public Playback::Controller::VideoRendererBlocker
{
public:
    long AddRef() const override { return count.AddRef(); }
    long GetRefCount() const override { return count.GetRefCount(); }
    long Release() const override { return count.Release(); } // lives on the test's stack
    // Only what the test's own thread is told: the updater's reports. A started core reports the frames it shows from
    // its presenting thread meanwhile, whenever the machine lets it.
    void HandlePosChange(long long us) override
    {
        if (std::this_thread::get_id() == testThread)
            positions.push_back(us);
    }
    void HandleStatusChange(Korrin::Player::IPlayerControl::Statuses) override { }
    void blockVideoRenderer() override { }
    void unblockVideoRenderer() override { ++unblocked; }

    // Taken at construction, so the observer has to be built on the thread that calls execute().
    // The comparison also keeps the unguarded vector of positions to that single thread.
    const std::thread::id testThread = std::this_thread::get_id();
    std::vector<long long> positions;
    int unblocked = 0;

private:
    Korrin::RefCountImpl count;
};

class PlaybackExecutors : public testing::Test
{
protected:
    static void SetUpTestSuite() { GeneratedMedia::initialiseCore(); }

    // Video and audio come from two separate openers of the same file, and each opener and decoder
    // must be executed before its stream is asked for. The executors end with this method, while
    // the fixture's counted pointers keep the decoded streams alive. Both streams start at
    // position 0, which the expected lines of the tests rely on.
    void SetUp() override
    {
        core = new RecordingCore();
        std::unique_ptr<Media::FileOpener> opener(
            factory.CreateFileOpener(QString::fromStdString(GeneratedMedia::mp4()), -1));
        opener->execute();
        std::unique_ptr<Media::VideoDecoder> decoder(factory.CreateVideoDecoder(opener->streamRaw(), nullptr, {}));
        decoder->execute();
        video = decoder->streamDecoded();
        std::unique_ptr<Media::FileOpener> audioOpener(
            factory.CreateFileOpener(QString::fromStdString(GeneratedMedia::mp4()), 1));
        audioOpener->execute();
        std::unique_ptr<Media::AudioDecoder> audioDecoder(factory.CreateAudioDecoder(audioOpener->streamRaw()));
        audioDecoder->execute();
        audio = audioDecoder->streamDecoded();
        core->watchedAudio = audio;
    }

    // A new updater of the factory, as the playback controller gets it.
    std::unique_ptr<Playback::Controller::Updater> updater()
    {
        // The same factory object also makes creators and destroyers. The typed reference picks
        // the create() that makes an updater.
        Task::Object::Executor::Factory<Playback::Controller::Updater>& updaters = factory;
        return std::unique_ptr<Playback::Controller::Updater>(updaters.create());
    }

    Core::ExecutorFactory factory;
    boost::intrusive_ptr<RecordingCore> core;
    boost::intrusive_ptr<IStreamVideo> video;
    boost::intrusive_ptr<IStreamAudio> audio;
    Observer observer;
};

// One way to run the updater: the number selects the init call, the two flags say which streams it
// gets, and the last two fields hold the expected call list and whether the updater reports the
// streams as released.
struct ModeCase
{
    const char* name;
    int mode;
    bool withVideo;
    bool withAudio;
    Lines calls;
    bool released;
};

class UpdaterModes : public PlaybackExecutors, public testing::WithParamInterface<ModeCase>
{
};

// The updater is used as a sequence: state, streams, exactly one init call for the mode, then
// execute(). Only the release case passes the renderer blocker, and only there may it be
// unblocked.
TEST_P(UpdaterModes, CallThePlayerInOrder)
{
    const ModeCase& c = GetParam();
    auto run = updater();
    run->setState(&observer, core.get(), 1500, c.mode == 4 ? &observer : nullptr);
    run->setStreams(c.withVideo ? video : nullptr, c.withAudio ? audio : nullptr, false);
    switch (c.mode) {
    case 0:
        run->initPlay();
        break;
    case 1:
        run->initStop();
        break;
    case 2:
        run->initPrev();
        break;
    case 3:
        run->initNext();
        break;
    default:
        run->initRelease();
        break;
    }
    run->execute();
    EXPECT_EQ(core->lines, c.calls);
    EXPECT_EQ(run->isStreamsReleased(), c.released);
    // The 1500 ms given in arrive as 1500 * 1000 = 1500000 us. Equal entries are counted, not the
    // size of the list, since the core may report positions of its own frames too.
    EXPECT_EQ(std::count(observer.positions.begin(), observer.positions.end(), 1500000), c.mode == 0 ? 1 : 0)
        << "only play tells the observer the position itself (the core reports the frames it shows)";
    EXPECT_EQ(observer.unblocked, c.mode == 4 ? 1 : 0);
}

// Both streams stand at 0, so there is no gap to close and neither is moved.
const std::string Aligned = "streams video@0 audio@0";
// The closing calls shared by all modes but play. The picture on show is fetched before the
// streams are taken away and is put back at the end. Without a picture the same last call is made
// with null, recorded as "no image".
Lines release(bool picture)
{
    return { "current image", "unregister", "stop", "streams - -", picture ? "image" : "no image" };
}

Lines join(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The position is 1500 * 1000 + 999 = 1500999 us. Stepping with video asks for a buffer of 0, but
// stepping without video falls back to 10 and makes no "next" call. When there are no streams, the
// "streams" line is absent before the position. Release gets both streams, yet neither hands them
// to the core nor places it. Play alone keeps its streams, so it has no closing calls.
INSTANTIATE_TEST_SUITE_P(Modes, UpdaterModes,
    testing::Values(ModeCase { "Play", 0, true, true,
                        { "stop", "register", "buffer 10", Aligned, "position 1500999", "status", "start" }, false },
        ModeCase { "Stop", 1, true, true,
            join({ "stop", "register", "buffer 10", Aligned, "position 1500999" }, release(true)), true },
        ModeCase { "PreviousFrame", 2, true, true,
            join({ "stop", "register", "buffer 0", Aligned, "position 1500999", "prev" }, release(true)), true },
        ModeCase { "NextFrame", 3, true, false,
            join({ "stop", "register", "buffer 0", "streams video@0 -", "position 1500999", "next" }, release(true)),
            true },
        ModeCase { "NextFrameWithoutVideo", 3, false, true,
            join({ "stop", "register", "buffer 10", "streams - audio@0", "position 1500999" }, release(false)), true },
        ModeCase { "StopWithoutStreams", 1, false, false,
            join({ "stop", "register", "buffer 10", "position 1500999" }, release(false)), true },
        ModeCase { "Release", 4, true, true, join({ "stop", "register", "buffer 10" }, release(false)), true }),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// With the last argument of setStreams true, both streams are moved to 1500 * 1000 + 1000 =
// 1501000 us, while the player itself is placed at 1500999, one microsecond before them. Entries 3
// and 4 follow "stop", "register" and "buffer 10".
TEST_F(PlaybackExecutors, PositionsCrossInMicrosecondsAndSeekingStreamsGoOneMillisecondFurther)
{
    auto run = updater();
    run->setState(&observer, core.get(), 1500, nullptr);
    run->setStreams(video, audio, true);
    run->initPlay();
    run->execute();
    // The cast reaches a method that the general updater interface does not offer; it holds
    // because the factory's updaters are of this class.
    EXPECT_EQ(static_cast<Core::PlaybackUpdater&>(*run).positionUs(), 1500000);
    EXPECT_EQ(core->lines.at(3), "streams video@1501000 audio@1501000");
    EXPECT_EQ(core->lines.at(4), "position 1500999");
    ASSERT_FALSE(observer.positions.empty());
    EXPECT_EQ(observer.positions.back(), 1500000) << "told after the player was placed";

    // The player gets the sound at 48000 Hz, signed 16-bit, stereo, whatever the composition's.
    ASSERT_TRUE(core->given);
    // Rewinding takes two steps, the request and then carrying it out, and makes sure there is
    // sound to read. The generated file has 44100 Hz audio, so 48000 in the chunk shows that a
    // conversion took place.
    core->given->RequestSeek(0, nullptr);
    core->given->DoSeek();
    const boost::intrusive_ptr<Korrin::Proc::IDataAudio> chunk = core->given->Read();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->GetSampleInfo().sampleRate, 48000);
    EXPECT_EQ(chunk->GetSampleInfo().sampleFormat.format, Korrin::Conf::SAMPLE_FMT_S16);
    EXPECT_EQ(chunk->GetSampleInfo().channelLayout.layout, Korrin::Conf::CH_LAYOUT_STEREO);
}

// A negative position becomes exactly 0: neither -5000 nor the 999 us that other positions gain.
// No streams are set, so the position is entry 3 here and not 4.
TEST_F(PlaybackExecutors, NegativePositionsPlaceThePlayerAtTheStart)
{
    auto run = updater();
    run->setState(&observer, core.get(), -5, nullptr);
    run->initStop();
    run->execute();
    EXPECT_EQ(core->lines.at(3), "position 0");
}

// The limit is 100000 us and is itself still accepted: 200000 against 100000 stays as it is. At
// 100001 us apart the audio is moved to the video, forwards in the second case (100000 to 200001)
// and backwards in the third (200001 to 100000). The video is never the one that moves.
TEST_F(PlaybackExecutors, StreamsMoreThanATenthOfASecondApartAreAligned)
{
    struct Case
    {
        long long videoAt, audioAt, audioAfter;
    };
    for (const Case& c :
        { Case { 200000, 100000, 100000 }, Case { 200001, 100000, 200001 }, Case { 100000, 200001, 100000 } }) {
        core->StopSync(); // the previous case's core plays on, reading the streams the test moves now
        // Cleared after StopSync(), which is recorded too; its "stop" would otherwise shift the
        // entries and the index 3 below would be wrong.
        core->lines.clear();
        video->RequestSeek(c.videoAt, nullptr);
        video->DoSeek();
        audio->RequestSeek(c.audioAt, nullptr);
        audio->DoSeek();
        auto run = updater();
        run->setState(&observer, core.get(), 0, nullptr);
        run->setStreams(video, audio, false);
        run->initPlay();
        run->execute();
        EXPECT_EQ(
            core->lines.at(3), "streams video@" + std::to_string(c.videoAt) + " audio@" + std::to_string(c.audioAfter))
            << c.videoAt << " " << c.audioAt;
    }
}

// The forced status makes an idle core claim to be busy. The updater still stops, registers and
// places it, but after asking the status it must end, so no "start" follows.
TEST_F(PlaybackExecutors, APlayerAlreadyStartingOrPlayingIsNotStartedAgain)
{
    for (int status : { 1, 2, 3 }) {
        core->lines.clear();
        core->forcedStatus = status;
        auto run = updater();
        run->setState(&observer, core.get(), 0, nullptr);
        run->initPlay();
        run->execute();
        EXPECT_EQ(core->lines.back(), "status") << status;
    }
}

// The first updater steps one frame and lets the streams go, which leaves a picture behind. The
// second only releases. Comparing pointers shows that the very same picture object was put back.
TEST_F(PlaybackExecutors, ReleaseKeepsTheLastPictureOnShow)
{
    auto step = updater();
    step->setState(&observer, core.get(), 1000, nullptr);
    step->setStreams(video, nullptr, false);
    step->initNext();
    step->execute();
    // The qualified call bypasses the recording override and asks the real core.
    const boost::intrusive_ptr<Korrin::Proc::IDataVideo> shown = core->PlayerCoreImpl::GetCurrentImage();
    ASSERT_TRUE(shown);
    auto release = updater();
    release->setState(&observer, core.get(), 1000, &observer);
    release->initRelease();
    release->execute();
    EXPECT_EQ(core->PlayerCoreImpl::GetCurrentImage(), shown);
    EXPECT_EQ(observer.unblocked, 1);
}

// The failing call comes right after the streams were handed over. The exception must not leave
// execute(), and none of the closing calls of a stop are made after it, so "streams video@0 -"
// remains the last line.
TEST_F(PlaybackExecutors, ThrowingStreamsEndTheUpdateQuietly)
{
    class Throwing : public RecordingCore
    {
    public:
        void SetPositionSync(long long) override { throw std::runtime_error("the stream broke"); }
    };
    boost::intrusive_ptr<Throwing> broken = new Throwing();
    auto run = updater();
    run->setState(&observer, broken.get(), 0, nullptr);
    run->setStreams(video, nullptr, false);
    run->initStop();
    EXPECT_NO_THROW(run->execute());
    EXPECT_EQ(broken->lines.back(), "streams video@0 -") << "left as the calls before the failure left it";
}

// The player does not exist until execute() has run, and a new one is stopped. Null is accepted
// for both arguments of init.
TEST_F(PlaybackExecutors, CreatorAttachesTheRenderersAndDestroyerLetsThePlayerGo)
{
    Task::Object::Executor::Factory<Playback::Controller::Creator>& creators = factory;
    Task::Object::Executor::Factory<Playback::Controller::Destroyer>& destroyers = factory;
    std::unique_ptr<Playback::Controller::Creator> creator(creators.create());
    std::unique_ptr<Playback::Controller::Creator> another(creators.create());
    EXPECT_NE(creator.get(), another.get()) << "a new executor per call";
    EXPECT_EQ(creator->playerCore(), nullptr);
    creator->init(nullptr, nullptr);
    creator->execute();
    boost::intrusive_ptr<Korrin::Player::PlayerCoreImpl> player = creator->playerCore();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetStatus(), Korrin::Player::IPlayerControl::Stopped);

    std::unique_ptr<Playback::Controller::Destroyer> destroyer(destroyers.create());
    destroyer->init(player.get());
    // The count is taken after init(), so the difference is what execute() alone gives back. The
    // test's own pointer keeps the player alive for the second reading.
    const long held = player->GetRefCount();
    destroyer->execute();
    EXPECT_EQ(player->GetRefCount(), held - 1);
}

} // namespace
