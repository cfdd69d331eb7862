// The encoders prepare their input ahead of the encoding, on a thread of their own: decoding and composing the next
// pictures overlap the encoding of the ones before them, within a bound, and a failure of the input still comes in
// its place.
#include "WritingTestSupport.h"

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace Korrin;
using namespace Korrin::Proc;
using namespace WritingTestSupport;

namespace EncoderReadAheadTest {

// A video encoder without delay: one packet a picture, as soon as it is sent.
boost::intrusive_ptr<IStream> RawVideoEncoder(boost::intrusive_ptr<IStreamVideo> input)
{
    return Codecs().CreateVideoEncoder(std::move(input), CodecTree("rawvideo", false));
}

// Whether `condition` came true within ten seconds.
bool Eventually(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(EncoderReadAhead, TheInputIsReadOnAheadOfTheReaderWithinABoundOnAThreadOfItsOwn)
{
    const auto pictures = NumberedPictures::Regular(64, 48, 200, 25);
    {
        const auto encoder = RawVideoEncoder(pictures);
        ASSERT_TRUE(encoder->ReadStream());
        // The reader holds: pictures are read on meanwhile, by another thread.
        EXPECT_TRUE(Eventually([&] { return pictures->Reads() >= 9; })) << pictures->Reads() << " reads";
        EXPECT_NE(std::this_thread::get_id(), pictures->LastReader());
        // But not the whole input: a few pictures ahead and a few packets ahead, no more.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_LT(pictures->Reads(), 40);
        // Released while its threads wait for room: they end with it.
    }
    const int reads = pictures->Reads();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(reads, pictures->Reads());
}

// Packets come in the pictures' order; a failure of the input comes after the packets of pictures before it (the
// frame rate filter ahead of the encoder holds a few of those when it fails), never of it or after it.
TEST(EncoderReadAhead, EveryPictureComesOutInOrderAndAFailureAfterThePicturesBeforeIt)
{
    struct Case
    {
        size_t throwAt; // past the end: none
        int fewest; // packets
        int most;
        int code;
    };
    for (const Case& each : { Case { 1000, 100, 100, 0 }, Case { 40, 1, 40, ERROR_INPUT_CORRUPT },
             Case { 0, 0, 0, ERROR_INPUT_CORRUPT } }) {
        SCOPED_TRACE(each.throwAt);
        const auto pictures = NumberedPictures::Regular(64, 48, 100, 25);
        pictures->ThrowAt(each.throwAt);
        const auto encoder = RawVideoEncoder(pictures);
        int packets = 0;
        int code = 0;
        try {
            while (const auto data = encoder->ReadStream()) {
                const auto packet = boost::dynamic_pointer_cast<IDataPacket>(data);
                ASSERT_TRUE(packet);
                EXPECT_EQ(packets * kSecond / 25, packet->GetTime());
                ++packets;
            }
        } catch (const FilterException& error) {
            code = *boost::get_error_info<TagErrorCode>(error);
        }
        EXPECT_LE(each.fewest, packets);
        EXPECT_GE(each.most, packets);
        EXPECT_EQ(each.code, code);
        // The end stays the end.
        if (code == 0) {
            EXPECT_FALSE(encoder->ReadStream());
        }
    }
}

} // namespace EncoderReadAheadTest
