// Blank media: descriptors handed out, given back and reused; stream records of blank descriptors served at once;
// black pictures and silence as the processing library renders them.
#include "ControllerWorld.h"
#include "Core/GeneratedMedia.h"
#include "Media/RecordingFactories.h"

#include "logic/EmptyStream.h"
#include "logic/StreamViews.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Korrin::Proc::IStreamAudio;
using Korrin::Proc::IStreamVideo;

// Counts the video descriptors currently announced, whoever announces them: the count rises when
// one is handed out and falls when it is given back.
class VideoWatcher : public Media::View<Media::Video>
{
public:
    VideoWatcher()
        : Message::Details::Agent("watcher", false)
    {
        // Asks for new objects in general, not for one known source, so a watcher has to be
        // created before the descriptors it is meant to see.
        Message::View<Media::Video>::observeAllNewObjects(true);
    }
    int known() const { return static_cast<int>(Message::View<Media::Video>::knownObjects().size()); }
    using Message::View<Media::Video>::knownObjects;
};

TEST(EmptyStream, HandsOutAnnouncedDescriptorsAndReusesThoseGivenBack)
{
    VideoWatcher watcher;
    EmptyStream blank;
    // Both descriptors are held at the same time, so they must be two objects; reuse is allowed
    // only after one has been given back.
    const Media::Video* first = blank.provideEmptyVideo();
    const Media::Video* second = blank.provideEmptyVideo();
    EXPECT_NE(first, second);
    EXPECT_EQ(watcher.known(), 2);
    EXPECT_EQ(first->width, 1024) << "a default descriptor";
    blank.finalizeVideo(first);
    EXPECT_EQ(watcher.known(), 1) << "given back: announced as removed";
    EXPECT_EQ(blank.provideEmptyVideo(), first) << "reused, not made anew";
    const Media::Audio* audio = blank.provideEmptyAudio();
    blank.finalizeAudio(audio);
    // A descriptor entered twice among the free ones could later go to two callers at once, so
    // giving it back again must change nothing.
    blank.finalizeAudio(audio); // twice: nothing more happens
    EXPECT_EQ(blank.provideEmptyAudio(), audio);
}

template <class M, class I> class Consumer : public Stream::View<M, I>
{
public:
    using Record = Stream::Object<M, I>;
    Consumer()
        : Message::Details::Agent("Consumer", false)
    { }
    std::unique_ptr<Record> add(const M* source)
    {
        // The source has to be set before the record is registered, since it decides who serves
        // the record. The view gets only a bare pointer; the caller owns the record.
        auto record = std::make_unique<Record>();
        record->source = source;
        record->isUsing = true;
        // The tests look at the record as soon as add returns, so serving has to happen within
        // this call.
        this->doAdd(record.get(), false);
        return record;
    }
    void remove(const Record* record) { this->doRemove(record); }
};

TEST(EmptyStream, ServesRecordsOfTheDescriptorsItHandedOut)
{
    GeneratedMedia::initialiseCore();
    EmptyStream blank;
    Consumer<Media::Video, IStreamVideo> videos;
    Consumer<Media::Audio, IStreamAudio> audios;
    const Media::Video* video = blank.provideEmptyVideo();
    const Media::Audio* audio = blank.provideEmptyAudio();

    const auto black = videos.add(video);
    EXPECT_TRUE(black->isAvailable);
    ASSERT_TRUE(black->impl);
    // Stream times are in microseconds, so a blank stream served through a record lasts 4 s.
    EXPECT_EQ(black->impl->GetDuration(), 4000000);
    const auto silence = audios.add(audio);
    EXPECT_TRUE(silence->isAvailable);
    ASSERT_TRUE(silence->impl);
    EXPECT_EQ(silence->impl->GetDuration(), 4000000);

    // Given back: a record of it is somebody else's.
    blank.finalizeVideo(video);
    // The pointer is the one served a moment ago, but the descriptor is no longer handed out. What
    // counts is its present state, not that it once came from here.
    const auto late = videos.add(video);
    EXPECT_FALSE(late->isAvailable || late->impl);
    Media::Video foreign;
    const auto other = videos.add(&foreign);
    EXPECT_FALSE(other->isAvailable || other->impl);

    // Records are taken out of the views while they and the objects serving them still exist.
    videos.remove(black.get());
    audios.remove(silence.get());
}

TEST(EmptyStream, BlackIsOpaqueBlackAtTheDescriptorsSizeAndRate)
{
    GeneratedMedia::initialiseCore();
    Media::Video descriptor;
    descriptor.width = 1280;
    descriptor.height = 720;
    descriptor.frameRateN = 30000;
    descriptor.frameRateD = 1001;
    const boost::intrusive_ptr<IStreamVideo> stream = EmptyStream::create(&descriptor, 10000000);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->GetDuration(), 10000000);
    for (int index = 0; index < 3; ++index) {
        const boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame = stream->Read();
        ASSERT_TRUE(frame);
        // One frame lasts 1001 / 30000 s, so the expected times are 0, about 33366.7 and about
        // 66733.3 microseconds. The tolerance of 1 allows for rounding to whole microseconds.
        EXPECT_NEAR(double(frame->GetTime()), index * 1001000000.0 / 30000, 1.0);
        ASSERT_EQ(frame->GetWidth(), 1280u);
        ASSERT_EQ(frame->GetHeight(), 720u);
        for (uint32_t y = 0; y < 720; ++y) {
            // Rows are found by the line size and not by 4 * width, because a row may be padded at
            // its end.
            const uint8_t* row = frame->GetData(0) + std::ptrdiff_t(y) * frame->GetLineSize(0);
            for (uint32_t x = 0; x < 1280; ++x) {
                // The OR is zero only if all three colour bytes are zero, so the check does not
                // depend on the channel order. The fourth byte is the alpha.
                ASSERT_EQ(row[4 * x] | row[4 * x + 1] | row[4 * x + 2], 0) << x << "," << y;
                ASSERT_EQ(row[4 * x + 3], 255) << x << "," << y;
            }
        }
    }
    // The end after a seek near it: the last frame, then nothing.
    stream->RequestSeek(9990000, nullptr);
    // Frame 299 starts at about 9976633 and the next would start at 10010000, beyond the 10 s
    // length. The requested 9990000 falls within frame 299, so one read succeeds and the following
    // one returns null.
    stream->DoSeek();
    EXPECT_TRUE(stream->Read());
    EXPECT_FALSE(stream->Read());
}

// Every blank stream of one size shows the same black picture; a writer that paints its frame gets a copy first.
TEST(EmptyStream, BlankStreamsOfOneSizeShareOnePictureThatNoWriterChanges)
{
    GeneratedMedia::initialiseCore();
    Media::Video descriptor;
    descriptor.width = 64;
    descriptor.height = 36;
    const auto isBlack = [](Korrin::Proc::IDataVideo& frame) {
        for (uint32_t y = 0; y < frame.GetHeight(); ++y) {
            const uint8_t* row = frame.GetData(0) + std::ptrdiff_t(y) * frame.GetLineSize(0);
            for (uint32_t x = 0; x < frame.GetWidth(); ++x)
                if ((row[4 * x] | row[4 * x + 1] | row[4 * x + 2]) != 0 || row[4 * x + 3] != 255)
                    return false;
        }
        return true;
    };
    // The two lengths differ on purpose: sharing must depend on the picture size and not on the
    // duration.
    const boost::intrusive_ptr<IStreamVideo> first = EmptyStream::create(&descriptor, 1000000);
    const boost::intrusive_ptr<IStreamVideo> second = EmptyStream::create(&descriptor, 3000000);
    const boost::intrusive_ptr<Korrin::Proc::IDataVideo> painted = first->Read();
    const boost::intrusive_ptr<Korrin::Proc::IDataVideo> shown = second->Read();
    ASSERT_TRUE(painted && shown);
    EXPECT_EQ(painted->GetData(0), shown->GetData(0)) << "one picture for both";
    // av_frame_make_writable copies the pixels when the buffer has other references and returns 0
    // on success. Without this step the white fill would show up in the other stream's frame as
    // well.
    ASSERT_EQ(av_frame_make_writable(painted->GetRawFrame()), 0);
    painted->Fill(painted->GetHeight(), 0, 0, 0, Korrin::Proc::ColorRGB { 255, 255, 255 });
    EXPECT_FALSE(isBlack(*painted));
    EXPECT_TRUE(isBlack(*shown));
    // Read after the painting, to show that the picture the stream keeps handing out is unchanged,
    // not just the frame already taken.
    const boost::intrusive_ptr<Korrin::Proc::IDataVideo> later = second->Read();
    ASSERT_TRUE(later);
    EXPECT_TRUE(isBlack(*later));
    EXPECT_EQ(shown->GetTime(), 0);
    EXPECT_GT(later->GetTime(), 0) << "each stream keeps its own times";
    // The temporary stream is gone after this statement; the frame stays valid through its own
    // reference. Being created after the painting, it shows that new streams start black too.
    const boost::intrusive_ptr<Korrin::Proc::IDataVideo> fresh = EmptyStream::create(&descriptor, 500000)->Read();
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(isBlack(*fresh));
    EXPECT_EQ(fresh->GetTime(), 0);
}

TEST(EmptyStream, SilenceComesInTenthsOfASecond)
{
    GeneratedMedia::initialiseCore();
    Media::Audio descriptor; // 44100 Hz, stereo, 16-bit
    // Has to exist before the stream is created, or the creation call would not be recorded.
    MediaTest::RecordingFactories recording;
    const boost::intrusive_ptr<IStreamAudio> stream = EmptyStream::create(&descriptor, 1000000);
    ASSERT_TRUE(stream);
    // A tenth of a second at 44100 Hz is 4410 samples, the chunk size asked for here and delivered
    // below.
    EXPECT_EQ(recording.lines, MediaTest::Lines({ "generator 1000000 4410 0 44100 1 2" }));
    const boost::intrusive_ptr<Korrin::Proc::IDataAudio> chunk = stream->Read();
    ASSERT_TRUE(chunk);
    EXPECT_EQ(chunk->GetSampleCount(), 4410);
    EXPECT_EQ(chunk->GetSampleInfo().sampleRate, 44100);
    const uint8_t* data = chunk->GetData(0);
    // Four bytes per sample position, two channels of 16 bits each, interleaved in the first
    // plane: 4410 * 4 = 17640 bytes.
    for (int at = 0; at < 4410 * 4; ++at)
        ASSERT_EQ(data[at], 0);
}

TEST(EmptyStream, BadDescriptorsAndLengthsThrowToTheCaller)
{
    GeneratedMedia::initialiseCore();
    Media::Video video;
    EXPECT_THROW(EmptyStream::create(&video, 0), std::invalid_argument);
    video.frameRateD = 0;
    // The length is valid this time, so the zero frame rate denominator alone causes the
    // exception, whose type is left open.
    EXPECT_ANY_THROW(EmptyStream::create(&video, 1000));
    Media::Audio audio;
    audio.sampleRate = 0;
    // Unlike the video cases, a sample rate of 0 yields a null stream and no exception, so callers
    // have to check the result.
    EXPECT_FALSE(EmptyStream::create(&audio, 1000));
}

// The gap engine of the timeline controller takes its descriptors from here, and their streams are black.
struct BlankWorld : TimelineTest::ControllerWorld
{
    BlankWorld()
        : ControllerWorld(std::make_unique<EmptyStream>())
    { }
};

TEST(EmptyStream, TimelineGapsAreBlack)
{
    GeneratedMedia::initialiseCore();
    // Created before the world, so that it also sees the descriptors announced while the world is
    // being set up.
    VideoWatcher watcher;
    BlankWorld world;
    // Both clips start on the video track, 0 to 3000 and 3000 to 9000. Turning the first into a
    // title leaves the video track empty from 0 to 3000, and that gap needs a blank descriptor.
    world.editor.edit(world.timeline, [&](TimelineTest::Object& e) {
        TimelineTest::Clip* title = world.clipIn(e, { TimelineTest::VideoTrack, 0, 3000 }, true);
        world.clipIn(e, { TimelineTest::VideoTrack, 3000, 9000 });
        title->type = TimelineTest::TitleTrack;
    });
    world.settle();
    // Of the video descriptors announced (the composition's output format among them), the blank one is served.
    Consumer<Media::Video, IStreamVideo> consumer;
    std::vector<std::unique_ptr<Stream::Object<Media::Video, IStreamVideo>>> records;
    // Each known descriptor gets a record, because nothing in the descriptor tells which one is
    // blank; only the one handed out by EmptyStream comes back available.
    for (const auto& known : watcher.knownObjects())
        records.push_back(consumer.add(known.first));
    const auto served = std::count_if(records.begin(), records.end(), [](const auto& r) { return r->isAvailable; });
    ASSERT_EQ(served, 1) << "black under the title on the video track";
    // The count above was asserted to be 1, so the search finds a record and the iterator can be
    // dereferenced.
    const auto record = std::find_if(records.begin(), records.end(), [](const auto& r) { return r->isAvailable; });
    ASSERT_TRUE((*record)->impl);
    const boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame = (*record)->impl->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetData(0)[0] | frame->GetData(0)[1] | frame->GetData(0)[2], 0);
    // The vector is declared after the consumer and destroyed before it, so the records are
    // withdrawn first; otherwise the consumer would be left with pointers to freed records.
    for (const auto& r : records)
        consumer.remove(r.get());
}

} // namespace
