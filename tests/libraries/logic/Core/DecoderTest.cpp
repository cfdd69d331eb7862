// The track decoders on generated files: decoded streams, thumbnails of the right frames, stills read once.
#include "GeneratedMedia.h"

#include "logic/Core/ExecutorFactory.h"
#include "logic/Core/FileOpenerImpl.h"

#include "Korrin/Proc/StreamOneFrameVideo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Korrin::Proc::IStreamRaw;
using Korrin::Proc::IStreamVideo;

// The tests run executors made by one Core::ExecutorFactory on generated files and then look at
// the streams they hold. rawOf opens a file and gives its raw stream, runVideo decodes that stream
// with a set of thumbnail positions in milliseconds, and frameAt turns a thumbnail back into the
// number of the frame it shows. rawOf and runVideo call execute() themselves, so the results can
// be read as soon as they return.
class Decoders : public testing::Test
{
protected:
    static void SetUpTestSuite() { GeneratedMedia::initialiseCore(); }

    // Track -1 leaves the choice of track to the opener. The opener is destroyed on return; the
    // returned intrusive_ptr keeps its own reference to the stream.
    boost::intrusive_ptr<IStreamRaw> rawOf(const std::string& path, int track = -1)
    {
        std::unique_ptr<Media::FileOpener> opener(factory.CreateFileOpener(QString::fromStdString(path), track));
        opener->execute();
        return opener->streamRaw();
    }
    // Either stream may be null: raw alone decodes it, decoded alone is reused as it stands, and
    // with neither the decoder ends up without a stream.
    std::unique_ptr<Media::VideoDecoder> runVideo(boost::intrusive_ptr<IStreamRaw> raw, std::set<long long> positions,
        boost::intrusive_ptr<IStreamVideo> decoded = nullptr)
    {
        // The factory takes the decoded stream before the positions, the reverse of this helper's
        // own order.
        std::unique_ptr<Media::VideoDecoder> decoder(factory.CreateVideoDecoder(raw, decoded, positions));
        decoder->execute();
        return decoder;
    }
    // The thumbnail's picture; a one-frame stream gives it again after a seek.
    static boost::intrusive_ptr<Korrin::Proc::IDataVideo> pictureOf(const boost::intrusive_ptr<IStreamVideo>& preview)
    {
        // One test reads the 1000 ms thumbnail twice, first through frameAt and then for its size,
        // so each read has to start with its own seek to 0.
        preview->RequestSeek(0, nullptr);
        preview->DoSeek();
        return preview->Read();
    }
    static int frameAt(const boost::intrusive_ptr<IStreamVideo>& preview)
    {
        // -2 means no thumbnail stream and -3 a stream without a picture, so a failed comparison
        // with a frame number tells which of the two went missing.
        if (!preview)
            return -2;
        boost::intrusive_ptr<Korrin::Proc::IDataVideo> picture = pictureOf(preview);
        return picture ? GeneratedMedia::frameNumberOf(*picture) : -3;
    }

    Core::ExecutorFactory factory;
};

TEST_F(Decoders, ThumbnailsShowTheFramesOfTheirPositions)
{
    // The positions are given out of order on purpose; the std::set sorts them, so the result
    // lists 0, 1000, 5000.
    const auto decoder = runVideo(rawOf(GeneratedMedia::mp4()), { 5000, 0, 1000 });
    ASSERT_TRUE(decoder->streamDecoded());
    EXPECT_EQ(decoder->previewPositions(), std::set<long long>({ 0, 1000, 5000 }));
    // 10 frames per second: frames 0, 10 and 50.
    EXPECT_EQ(frameAt(decoder->streamPreview(0)), 0);
    EXPECT_EQ(frameAt(decoder->streamPreview(1000)), 10);
    EXPECT_EQ(frameAt(decoder->streamPreview(5000)), 50);
    EXPECT_FALSE(decoder->streamPreview(2000)) << "a position never asked for has no thumbnail";

    boost::intrusive_ptr<Korrin::Proc::IDataVideo> picture = pictureOf(decoder->streamPreview(1000));
    ASSERT_TRUE(picture);
    EXPECT_LE(picture->GetWidth(), 114u);
    EXPECT_LE(picture->GetHeight(), 114u);
    // The longer side has to reach 114 exactly, so a thumbnail shrunk too far fails too, which the
    // two upper bounds alone would let pass.
    EXPECT_EQ(std::max(picture->GetWidth(), picture->GetHeight()), 114u);

    // The decoded stream still reads from the start after the thumbnails.
    decoder->streamDecoded()->RequestSeek(0, nullptr);
    decoder->streamDecoded()->DoSeek();
    boost::intrusive_ptr<Korrin::Proc::IDataVideo> first = decoder->streamDecoded()->Read();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetWidth(), 320u);
}

TEST_F(Decoders, StillPictureIsReadOnceForEveryPosition)
{
    const auto decoder = runVideo(rawOf(GeneratedMedia::png()), { 0, 2000, 4000 });
    ASSERT_TRUE(decoder->streamDecoded());
    const auto first = decoder->streamPreview(0);
    ASSERT_TRUE(first);
    // Comparing the pointers proves that the positions share one stream object, not merely that
    // their pictures look alike.
    EXPECT_EQ(decoder->streamPreview(2000), first);
    EXPECT_EQ(decoder->streamPreview(4000), first);
}

TEST_F(Decoders, HugePictureIsShrunkFirst)
{
    const auto decoder = runVideo(rawOf(GeneratedMedia::hugePng()), { 0 });
    ASSERT_TRUE(decoder->streamPreview(0));
    boost::intrusive_ptr<Korrin::Proc::IDataVideo> picture = pictureOf(decoder->streamPreview(0));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->GetWidth(), 114u);
    EXPECT_EQ(picture->GetHeight(), 68u);
    // The middle of the 114 by 68 picture: row 34, column 57, four bytes a pixel. Rows are stepped
    // by the line size, since a row in memory may be longer than 114 * 4 bytes.
    const uint8_t* pixel = picture->GetData(0) + 34 * picture->GetLineSize(0) + 57 * 4;
    // Byte 2 of a pixel is its red and byte 1 its green.
    EXPECT_GT(pixel[2], 200) << "still red";
    EXPECT_LT(pixel[1], 40);
}

TEST_F(Decoders, GivenDecodedStreamIsKeptAndOnlyThumbnailsAreAdded)
{
    const auto first = runVideo(rawOf(GeneratedMedia::mp4()), {});
    const boost::intrusive_ptr<IStreamVideo> decoded = first->streamDecoded();
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(first->streamPreview(0));

    // With no raw stream and no positions the decoder only passes the given stream on, as the same
    // object.
    const auto nothing = runVideo(nullptr, {}, decoded);
    EXPECT_EQ(nothing->streamDecoded(), decoded);
    EXPECT_FALSE(nothing->streamRaw());

    const auto thumbnails = runVideo(nullptr, { 3000 }, decoded);
    EXPECT_EQ(thumbnails->streamDecoded(), decoded);
    // 3000 ms at 10 frames per second is frame 30.
    EXPECT_EQ(frameAt(thumbnails->streamPreview(3000)), 30);
}

TEST_F(Decoders, NothingToDecodeGivesNoStream)
{
    const auto decoder = runVideo(nullptr, { 0 });
    EXPECT_FALSE(decoder->streamDecoded());
    EXPECT_FALSE(decoder->streamPreview(0));
    std::unique_ptr<Media::AudioDecoder> audio(factory.CreateAudioDecoder(nullptr));
    audio->execute();
    EXPECT_FALSE(audio->streamDecoded());
}

TEST_F(Decoders, AudioDecoderDecodesAndMakesNoThumbnails)
{
    const auto raw = rawOf(GeneratedMedia::wav());
    std::unique_ptr<Media::AudioDecoder> decoder(factory.CreateAudioDecoder(raw));
    decoder->execute();
    EXPECT_EQ(decoder->streamRaw(), raw);
    ASSERT_TRUE(decoder->streamDecoded());
    EXPECT_TRUE(decoder->streamDecoded()->Read());
    EXPECT_FALSE(decoder->streamPreview(0));
    EXPECT_TRUE(decoder->previewPositions().empty());
}

} // namespace
