/*
 * Checks the stretch that gives the one frame of a source a new start and length, so that it fills
 * a requested duration. A read takes a frame from the source and stamps it from the current
 * position to the end; after that the stretch is used up until a seek or a release of internal
 * data arms it again. The tests run it over a real one-frame source for the timing and over a
 * recording source for the calls passed on. Creation arguments and the unsupported settings calls
 * are covered by the exceptions they throw.
 */
#include "logic/FrameStretch.h"

#include "Korrin/Proc/FilterException.h"
#include "Korrin/Proc/StreamOneFrameVideo.h"
#include "Korrin/RefCountedObject.h"

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace Korrin;
using namespace Korrin::Proc;

namespace {

// A source that records what the stretch asks of it.
class RecordingSource final : public RefCountedObject<IStreamVideo>
{
public:
    void Initialize(const Core::Property&) override { }
    Core::Property GetSettings() const override { return Core::Property(); }
    // Duration and position stay 0 here, so the values the tests expect from the stretch can not
    // have come from its source.
    avTime GetDuration() const override { return 0; }
    avTime GetPosition() override { return 0; }
    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }
    void RequestSeek(avTime time, boost::intrusive_ptr<IStream> reference) override
    {
        seekTargets.push_back(time);
        lastReference = reference;
    }
    void DoSeek() override { ++seeks; }
    bool GetSeekResult() override { return false; } // the stretch reports success anyway
    Core::Statistic GetStatistic() const override { return Core::MakeStatistics("frames", 0, 7); }
    void Terminate() override { terminated = true; }
    bool IsTerminated() const override { return terminated; }
    void ReleaseInternalData() override { ++releases; }
    boost::intrusive_ptr<IDataVideo> Read() override
    {
        ++reads;
        // Gives a new frame on every read while hasFrame is set, so a limit of one frame per seek
        // has to come from the stretch itself.
        return hasFrame ? DataVideoFF::Create(30, 4, 4, 1, 1) : nullptr;
    }
    boost::intrusive_ptr<Conf::IFormatCodecVideo> GetFormatCodec() const override { return format; }

    std::vector<avTime> seekTargets;
    boost::intrusive_ptr<IStream> lastReference;
    int seeks = 0, reads = 0, releases = 0;
    bool terminated = false;
    bool hasFrame = true;
    boost::intrusive_ptr<Conf::IFormatCodecVideo> format = Conf::IFormatCodecVideo::Create();
};

TEST(FrameStretch, CreationChecksItsArguments)
{
    const boost::intrusive_ptr<IStreamVideo> source(new RecordingSource);
    // Zero and negative durations are refused; the last check of this test shows that 1 is already
    // enough.
    for (const long long duration : { 0LL, -5LL }) {
        try {
            FrameStretch::Create(source, duration);
            FAIL() << duration;
        } catch (const std::invalid_argument& error) {
            // Searching backwards from position 0 can only match at the very start, so a result of
            // 0 means that the message begins with this prefix.
            EXPECT_EQ(0u, std::string(error.what()).rfind("FrameStretch\n", 0));
        }
    }
    EXPECT_THROW(FrameStretch::Create(nullptr, 1000), std::invalid_argument);
    // A reference taken by one of the refused creations and not given back would show here as a
    // count above 1.
    EXPECT_EQ(1, source->GetRefCount()); // the caller's reference is untouched
    EXPECT_EQ(1, FrameStretch::Create(source, 1)->GetDuration());
}

TEST(FrameStretch, OneFrameStretchedOverTheDurationAndRestampedAfterSeeks)
{
    boost::intrusive_ptr<IDataVideo> picture = DataVideoFF::Create(30, 8, 8, 1, 1);
    const boost::intrusive_ptr<FrameStretch> stretch
        = FrameStretch::Create(StreamOneFrameVideo::Create(picture), 4000000);

    boost::intrusive_ptr<IDataVideo> frame = stretch->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(0, frame->GetTime());
    EXPECT_EQ(4000000, frame->GetLength());
    // Reading moves the position to the end of the frame, which is the end of the stretch, so the
    // next read finds nothing.
    EXPECT_EQ(4000000, stretch->GetPosition());
    EXPECT_FALSE(stretch->Read());

    stretch->RequestSeek(1000000, nullptr);
    stretch->DoSeek();
    EXPECT_EQ(1000000, stretch->GetPosition());
    frame = stretch->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(1000000, frame->GetTime());
    // The frame runs from the seek target to the end: 4000000 - 1000000 = 3000000.
    EXPECT_EQ(3000000, frame->GetLength());

    // Requests outside the duration are pulled to its nearer end: -5 becomes 0 and 9000000 becomes
    // 4000000. At the end itself no frame is left, while 3999999 still gives one that is a single
    // unit long.
    struct Clamp
    {
        long long request, position;
        bool frame;
    };
    for (const Clamp& c :
        { Clamp { -5, 0, true }, Clamp { 9000000, 4000000, false }, Clamp { 3999999, 3999999, true } }) {
        SCOPED_TRACE(c.request);
        stretch->RequestSeek(c.request, nullptr);
        stretch->DoSeek();
        EXPECT_EQ(c.position, stretch->GetPosition());
        EXPECT_EQ(c.frame, static_cast<bool>(stretch->Read()));
    }

    stretch->ReleaseInternalData();
    // The last read left the position at 4000000, so the 0 comes from the release, which works
    // like a seek to the start.
    EXPECT_EQ(0, stretch->GetPosition());
    frame = stretch->Read(); // the source is asked again: the whole duration from 0
    ASSERT_TRUE(frame);
    EXPECT_EQ(0, frame->GetTime());
    EXPECT_EQ(4000000, frame->GetLength());
}

TEST(FrameStretch, ForwardsToItsSourceAndAlwaysReportsASuccessfulSeek)
{
    boost::intrusive_ptr<RecordingSource> source(new RecordingSource);
    const boost::intrusive_ptr<FrameStretch> stretch = FrameStretch::Create(source, 5000);
    // Serves only as an object with an identity of its own, to see that the reference of a seek
    // reaches the source unchanged.
    const boost::intrusive_ptr<IStream> reference(new RecordingSource);

    stretch->RequestSeek(2500, reference);
    ASSERT_EQ(1u, source->seekTargets.size());
    EXPECT_EQ(0, source->seekTargets[0]); // the source goes back to its start
    EXPECT_EQ(reference, source->lastReference);
    stretch->DoSeek();
    EXPECT_EQ(1, source->seeks);
    EXPECT_TRUE(stretch->GetSeekResult());

    EXPECT_EQ(source->format, stretch->GetFormatCodec());
    EXPECT_EQ(source->format, stretch->GetFormatCodecBase());
    // The 7 is the count the recording source puts into its statistic.
    EXPECT_EQ(7u, stretch->GetStatistic().count);
    EXPECT_TRUE(stretch->ReadStream());
    EXPECT_FALSE(stretch->ReadStream()); // one frame per seek

    stretch->ReleaseInternalData();
    // The release also arms the stretch again. Without it the empty read below would prove
    // nothing, because the one frame of this seek is already used up.
    EXPECT_EQ(1, source->releases);
    source->hasFrame = false; // a source without a frame ends the stretch
    EXPECT_FALSE(stretch->Read());
    // Even without a frame the position goes to the end, so a caller that watches the position
    // sees the stretch as finished.
    EXPECT_EQ(5000, stretch->GetPosition());

    stretch->Terminate();
    EXPECT_TRUE(source->terminated);
    EXPECT_TRUE(stretch->IsTerminated());
}

TEST(FrameStretch, SettingsAreNotSupported)
{
    const boost::intrusive_ptr<FrameStretch> stretch = FrameStretch::Create(new RecordingSource, 10);
    // The first round calls Initialize and the second GetSettings; both must throw the same
    // exception with the same details.
    for (int call = 0; call < 2; ++call) {
        try {
            if (call == 0)
                stretch->Initialize(Core::Property());
            else
                stretch->GetSettings();
            FAIL() << call;
        } catch (const FilterException& error) {
            EXPECT_STREQ("Method not implemented", error.what());
            // get_error_info returns null when the exception does not carry the tag, so this
            // checks that a call stack was attached, whatever it holds.
            EXPECT_NE(nullptr, boost::get_error_info<TagCallStack>(error));
            const char* const* file = boost::get_error_info<boost::throw_file>(error);
            ASSERT_NE(nullptr, file);
            // The recorded source path has no file extension.
            EXPECT_STREQ("src/libraries/logic/FrameStretch", *file);
        }
    }
}

} // namespace
