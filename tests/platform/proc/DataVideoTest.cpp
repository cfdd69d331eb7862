/*
 * Checks picture frames, the reuse of their memory and the details carried by processing errors.
 * The frame tests create pictures directly and compare geometry, single bytes and refused
 * arguments. The pool test follows one buffer's address from a released picture to a later picture
 * of a second pool. The last two tests attach details to exceptions and read them back, first from
 * a caught one and then through the conversion to a ProcessingError.
 */
#include "Korrin/Proc/FilterException.h"
#include "Korrin/Proc/IData.h"
#include "Korrin/Proc/PicturePool.h"

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <cstring>
#include <memory>
#include <stdexcept>

using namespace Korrin::Proc;

namespace {

TEST(DataVideoFF, BgraFrameHasFourBytesPerPixelInBlueGreenRedAlphaOrder)
{
    // Five pixels take 20 bytes, which is no multiple of 32, so the two line size checks can only
    // pass together when the rows are padded, to 32 bytes at least.
    boost::intrusive_ptr<IDataVideo> frame = DataVideoFF::Create(30, 5, 3, 0, 0);
    EXPECT_EQ(5u, frame->GetWidth());
    EXPECT_EQ(3u, frame->GetHeight());
    EXPECT_EQ(30, frame->GetPixelFormat());
    EXPECT_GE(frame->GetLineSize(0), 5 * 4);
    EXPECT_EQ(0, frame->GetLineSize(0) % 32);
    EXPECT_EQ(1, frame->GetRawFrame()->sample_aspect_ratio.num); // 0:0 is stored as 1:1
    EXPECT_EQ(1, frame->GetRawFrame()->sample_aspect_ratio.den);

    // The second fill covers row 2 from pixel 3 on, so row 0 and pixel 2 of row 2 must keep the
    // first colour. Red 10, green 20, blue 30 lies in memory as 30, 20, 10, then 255 for alpha.
    frame->Fill(frame->GetHeight(), 0, 0, 0, ColorRGB { 10, 20, 30 });
    frame->Fill(1, 2, 3, 0, ColorRGB { 200, 100, 50 });
    const uint8_t* row0 = frame->GetData(0);
    EXPECT_EQ(30, row0[0]);
    EXPECT_EQ(20, row0[1]);
    EXPECT_EQ(10, row0[2]);
    EXPECT_EQ(255, row0[3]);
    // Rows are padded, so row 2 is reached by the line size and not by width * 4. Within it pixel
    // 4 starts at byte 16: green 100 is byte 17 and red 200 is byte 18.
    const uint8_t* row2 = frame->GetData(0) + 2 * frame->GetLineSize(0);
    EXPECT_EQ(30, row2[2 * 4]); // left of the filled span
    EXPECT_EQ(50, row2[3 * 4]);
    EXPECT_EQ(100, row2[4 * 4 + 1]);
    EXPECT_EQ(200, row2[4 * 4 + 2]);
}

TEST(DataVideoFF, RejectsUnknownCodesAndSizes)
{
    // The size is valid here, so the code alone causes the refusal; the next two calls keep an
    // accepted code and spoil one dimension each.
    EXPECT_THROW(DataVideoFF::Create(28, 4, 4, 1, 1), std::invalid_argument);
    EXPECT_THROW(DataVideoFF::Create(30, 0, 4, 1, 1), std::invalid_argument);
    EXPECT_THROW(DataVideoFF::Create(30, 4, -1, 1, 1), std::invalid_argument);
    EXPECT_EQ(2, DataVideoFF::Create(2, 3, 3, 1, 1)->GetPixelFormat());
    EXPECT_EQ(0, DataVideoFF::Create(0, 3, 3, 1, 1)->GetPixelFormat());
}

// The memory of a picture gone serves the next picture of its size from any pool, never a picture still held; a
// picture outlives its pool. The sizes are odd ones, which no other test makes.
TEST(PicturePool, MemoryOfAPictureGoneServesTheNextPictureOfItsSizeFromAnyPool)
{
    // Held by pointer so that the pool can be destroyed in the middle of the test, while one of
    // its pictures is still in use.
    auto first = std::make_unique<PicturePool>();
    boost::intrusive_ptr<IDataVideo> held = first->Create(AV_PIX_FMT_BGRA, 37, 23, 1, 1);
    boost::intrusive_ptr<IDataVideo> gone = first->Create(AV_PIX_FMT_BGRA, 37, 23, 1, 1);
    EXPECT_NE(held->GetData(0), gone->GetData(0));
    // Kept for comparison only: after the reset below, this address must not be read or written
    // through this pointer.
    const uint8_t* memory = gone->GetData(0);
    gone.reset();
    first.reset(); // `held` stays usable without its pool
    // Writes all 23 rows with their padding. The 7 is looked for again at the end, when a picture
    // that had wrongly been given this memory could have changed it.
    std::memset(held->GetData(0), 7, static_cast<size_t>(held->GetLineSize(0)) * 23);

    PicturePool second;
    // Made before the picture of the matching size, so that it has the chance to take the free
    // memory wrongly.
    const boost::intrusive_ptr<IDataVideo> other = second.Create(AV_PIX_FMT_BGRA, 41, 23, 1, 1);
    EXPECT_NE(memory, other->GetData(0)); // another size
    // The aspect ratio differs from the released picture's 1:1, which shows that only memory is
    // reused and not the old frame's properties.
    const boost::intrusive_ptr<IDataVideo> again = second.Create(AV_PIX_FMT_BGRA, 37, 23, 2, 3);
    EXPECT_EQ(memory, again->GetData(0));
    EXPECT_NE(held->GetData(0), again->GetData(0));
    EXPECT_EQ(2, again->GetRawFrame()->sample_aspect_ratio.num);
    EXPECT_TRUE(av_frame_is_writable(again->GetRawFrame()));
    EXPECT_EQ(7, held->GetData(0)[0]);
}

TEST(FilterException, CarriesDescriptionCodeAndStack)
{
    try {
        KORRIN_THROW_FILTER("Method not implemented", ERROR_INPUT_CORRUPT);
        FAIL();
    } catch (const FilterException& error) {
        EXPECT_STREQ("Method not implemented", error.what());
        // An assertion that stops the test, because the next line dereferences the pointer.
        ASSERT_NE(nullptr, boost::get_error_info<TagErrorCode>(error));
        EXPECT_EQ(27, *boost::get_error_info<TagErrorCode>(error));
        EXPECT_NE(nullptr, boost::get_error_info<Korrin::TagCallStack>(error));
    }
}

} // namespace

#include "Korrin/Proc/ProcessingError.h"

#include <boost/exception_ptr.hpp>

namespace {

// Not derived from std::exception, so it stands for a thrown type that offers no message or
// details.
struct NotAnError
{
};

TEST(ProcessingError, CodeAndCodecOfAnyException)
{
    struct Case
    {
        boost::exception_ptr error;
        int code;
        std::string codec;
    };
    FilterException noEncoder;
    noEncoder << TagErrorCode(ERROR_NO_ENCODER) << TagCodecId("mp3");
    FilterException withoutCode;
    withoutCode << Korrin::TagDescription("no code");
    // An attached code is passed on, std::bad_alloc gives 14, and the other cases fall back to 13,
    // even an empty exception_ptr. The codec stays empty unless one was attached.
    const Case cases[] = {
        { boost::copy_exception(noEncoder), 10, "mp3" },
        { boost::copy_exception(withoutCode), 13, "" },
        { boost::copy_exception(std::bad_alloc()), 14, "" },
        { boost::copy_exception(std::runtime_error("x")), 13, "" },
        { boost::copy_exception(NotAnError()), 13, "" },
        { boost::exception_ptr(), 13, "" },
    };
    for (const Case& c : cases) {
        const ProcessingError error = ProcessingError::MakeProcessingErrorFromException(c.error);
        EXPECT_EQ(c.code, error.GetErrorCode());
        EXPECT_EQ(c.codec, error.GetCodecID());
    }
}

} // namespace
