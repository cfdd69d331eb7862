// The transpose effect and the effect chains that carry it, and the still-picture flag through every filter.
#include "FilterTestSupport.h"

#include "Korrin/Proc/SettingsEffectMagicEnhance.h"
#include "Korrin/Proc/SettingsEffectTranspose.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
}

using namespace Korrin;
using namespace Korrin::Proc;
using namespace DecoderTestSupport;
using namespace FilterTestSupport;

namespace {

// Turns pictures by quarter turns, alone and inside effect chains, and checks size, pixels, pixel
// aspect, times and format. Transpose builds a ready effect from the shared factory, and
// MarkedPicture, Pixel and IsRed let a test follow one red corner through a turn. The chain tests
// wrap a stream, add effects in order and then read, so each effect works on what the one before
// it produced. The last test passes a still picture through a stack of filters and looks for its
// image flag after them.
IEffectFactory& Effects()
{
    static const boost::intrusive_ptr<IEffectFactory> factory = Core::CoreManager::Instance()->GetEffectFactory();
    return *factory;
}

// The angle is built up by calling AddAngle90 once per turn, so 0 leaves the settings at their
// default and 5 goes past a full circle. The result is already initialized and can be used at
// once.
boost::intrusive_ptr<IOneInputEffectVideo> Transpose(int quarterTurns)
{
    SettingsEffectTranspose settings;
    for (int i = 0; i < quarterTurns; ++i)
        settings.AddAngle90();
    const auto effect = Effects().CreateVideoEffect(SettingsEffectTranspose::CLASS_ID, ImplNames::DEFAULT);
    effect->Initialize(settings);
    return effect;
}

const uint8_t* Pixel(IDataVideo& frame, uint32_t x, uint32_t y)
{
    return frame.GetData(0) + static_cast<ptrdiff_t>(y) * frame.GetLineSize(0) + 4 * x;
}

// A grey 1280 x 720 BGRA picture with a red pixel in its top-left corner, 16:15 pixels.
boost::intrusive_ptr<IDataVideo> MarkedPicture()
{
    const auto frame = DataVideoFF::Create(30, 1280, 720, 16, 15);
    frame->Fill(720, 0, 0, 0, ColorRGB { 128, 128, 128 });
    // The first row starts at the data pointer, so these are the blue, green and red bytes of
    // pixel (0, 0). The alpha byte is left as Fill wrote it.
    uint8_t* corner = frame->GetData(0);
    corner[0] = 0;
    corner[1] = 0;
    corner[2] = 255;
    // Arbitrary values that a turn has to carry over to its result.
    frame->SetTime(1234);
    frame->SetLength(40000);
    return frame;
}

// The bytes are in B, G, R order, and alpha is not looked at.
bool IsRed(const uint8_t* pixel)
{
    return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 255;
}

TEST(Transpose, EachQuarterTurnGoesClockwise)
{
    struct Case
    {
        int turns;
        uint32_t width, height, redX, redY;
        int aspectNum, aspectDen;
    };
    // One clockwise turn moves (x, y) to (height - 1 - y, x), so the corner (0, 0) lands on (719,
    // 0) in a picture now 720 wide. A second turn takes it to (1279, 719) and a third to (0,
    // 1279). Five turns equal one. An odd number of turns also swaps the pixel aspect from 16:15
    // to 15:16.
    const Case cases[] = {
        { 1, 720, 1280, 719, 0, 15, 16 },
        { 2, 1280, 720, 1279, 719, 16, 15 },
        { 3, 720, 1280, 0, 1279, 15, 16 },
        { 5, 720, 1280, 719, 0, 15, 16 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.turns << " quarter turns");
        // Process gives its result through this same pointer, which is why it is not const and why
        // a fresh picture is made for each case.
        boost::intrusive_ptr<IDataVideo> frame = MarkedPicture();
        Transpose(c.turns)->Process(frame);
        ASSERT_EQ(c.width, frame->GetWidth());
        ASSERT_EQ(c.height, frame->GetHeight());
        EXPECT_TRUE(IsRed(Pixel(*frame, c.redX, c.redY)));
        // The mark has to move and not be duplicated: wherever red is expected away from the
        // corner, the corner itself must have lost it.
        EXPECT_FALSE(IsRed(Pixel(*frame, 0, 0)) && c.redX + c.redY != 0);
        EXPECT_EQ(c.aspectNum, frame->GetRawFrame()->sample_aspect_ratio.num);
        EXPECT_EQ(c.aspectDen, frame->GetRawFrame()->sample_aspect_ratio.den);
        EXPECT_EQ(1234, frame->GetTime());
        EXPECT_EQ(40000, frame->GetLength());
    }
}

// Compares addresses and not pixels: a full circle, like no turn at all, must hand back the very
// same picture object without making a copy.
TEST(Transpose, FourQuarterTurnsLeaveThePictureAlone)
{
    boost::intrusive_ptr<IDataVideo> frame = MarkedPicture();
    const IDataVideo* before = frame.get();
    Transpose(4)->Process(frame);
    EXPECT_EQ(before, frame.get());
    Transpose(0)->Process(frame);
    EXPECT_EQ(before, frame.get());
}

TEST(Transpose, CodedPicturesTurnWithTheirPlanes)
{
    // 4:2:0 pictures turn plane by plane: the frame number reads back from the turned-back picture.
    const auto chain
        = Filters().CreateEffectChainVideo(Cut(Video(MediaFixtures::LongGopMov()), 0, 200000), ImplNames::DEFAULT);
    // Together the two make a full circle, so the picture ends upright and its number can be read.
    // They are separate effects because a single one of four turns would leave the picture
    // untouched and test nothing. The cut of 200000 at 40000 a frame gives the five frames.
    chain->AddEffect(Transpose(1));
    chain->AddEffect(Transpose(3));
    const std::vector<FrameSeen> frames = ReadAll(*chain);
    ASSERT_EQ(5u, frames.size());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(i, frames[i].number);
}

TEST(EffectChain, EffectsRunInTheOrderAddedAndTheFormatFollows)
{
    const auto chain
        = Filters().CreateEffectChainVideo(Cut(Video(MediaFixtures::LongGopMov()), 0, 200000), ImplNames::DEFAULT);
    // The turn comes first, so the resizer receives an upright picture of 180 x 320. Its target of
    // 90 x 160 is exactly half of that.
    chain->AddEffect(Transpose(1));
    const auto resize = Effects().CreateVideoEffect(IResizeComplex::EXTENDED_CLASS_ID, ImplNames::DEFAULT);
    SettingsResizer settings;
    settings.resizeKind = SettingsResizer::KIND_SCALE;
    settings.resizeMethod = SettingsResizer::METHOD_STRETCH;
    settings.outputWidth = 90;
    settings.outputHeight = 160;
    resize->Initialize(settings);
    chain->AddEffect(resize);
    // The size reported here is the turned one, while the frame read below has the resizer's size.
    EXPECT_EQ(180u, chain->GetFormatCodec()->GetFrameInfo().width);
    EXPECT_EQ(320u, chain->GetFormatCodec()->GetFrameInfo().height);
    const auto frame = chain->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(90u, frame->GetWidth());
    EXPECT_EQ(160u, frame->GetHeight());
    // Neither effect touches time, so the chain is as long as the cut it reads from.
    EXPECT_EQ(200000, chain->GetDuration());
    // A null effect or a null source is refused at the call itself, not at a later read.
    EXPECT_THROW(chain->AddEffect(nullptr), std::invalid_argument);
    EXPECT_THROW(Filters().CreateEffectChainVideo(nullptr, ImplNames::DEFAULT), std::invalid_argument);
    EXPECT_THROW(Filters().CreateEffectChainAudio(nullptr, ImplNames::DEFAULT), std::invalid_argument);
}

// A missing effect is an ordinary answer and gives null, both for an unknown id and for a video id
// asked of the audio side. Wrong arguments to an existing effect, such as another effect's
// settings or a null picture, throw instead.
TEST(EffectFactory, IdsWithoutAnEffectGiveNull)
{
    EXPECT_FALSE(Effects().CreateVideoEffect("no.such.effect", ImplNames::DEFAULT));
    EXPECT_FALSE(Effects().CreateAudioEffect(SettingsEffectMagicEnhance::CLASS_ID, ImplNames::DEFAULT));
    EXPECT_FALSE(Effects().CreateAudioEffect(SettingsEffectTranspose::CLASS_ID, ImplNames::DEFAULT));
    EXPECT_TRUE(Effects().CreateEffect(SettingsEffectTranspose::CLASS_ID, ImplNames::DEFAULT));
    EXPECT_THROW(Transpose(1)->Initialize(SettingsResizer()), std::invalid_argument);
    boost::intrusive_ptr<IDataVideo> none;
    EXPECT_THROW(Transpose(1)->Process(none), std::invalid_argument);
}

TEST(StillPictures, AStillKeepsItsImageFlagThroughEveryFilter)
{
    const std::string png
        = MediaFixtures::Generate("still.png", { "-f", "lavfi", "-i", "testsrc=s=64x48:d=1", "-frames:v", "1" });
    boost::intrusive_ptr<IStreamVideo> stream = Video(png);
    ASSERT_TRUE(stream->GetFormatCodec()->GetProperty()[Conf::IFormatCodecVideo::TAG_IMAGE_FLAG].GetBool());
    SettingsResizer resizer;
    resizer.resizeKind = SettingsResizer::KIND_SCALE;
    resizer.resizeMethod = SettingsResizer::METHOD_STRETCH;
    resizer.outputWidth = 32;
    resizer.outputHeight = 24;
    SettingsFilterSpeedUp speed;
    speed.SetSpeedUp(2.0);
    // Pointers to the base record let different settings go through one call. Each pass wraps the
    // stream made by the pass before, so the flag has to survive the whole stack and not just one
    // filter.
    const Settings* records[] = { &resizer, &speed };
    for (const Settings* record : records)
        stream = Filters().CreateVideoFilter(stream, *record, ImplNames::DEFAULT);
    stream = Filters().CreateVideoFilter(stream, SettingsFilterFrameRate(25, 1), ImplNames::DEFAULT);
    // The cut is only looked at and then dropped; the chain below is built on the stream without
    // it.
    EXPECT_TRUE(
        Cut(stream, 0, 20000000)->GetFormatCodec()->GetProperty()[Conf::IFormatCodecVideo::TAG_IMAGE_FLAG].GetBool());
    const auto chain = Filters().CreateEffectChainVideo(stream, ImplNames::DEFAULT);
    chain->AddEffect(Transpose(1));
    const Core::Property& tree = chain->GetFormatCodec()->GetProperty();
    EXPECT_TRUE(tree[Conf::IFormatCodecVideo::TAG_IMAGE_FLAG].GetBool());
    // The resizer made the picture 32 x 24, and the quarter turn swaps the sides.
    EXPECT_EQ(24u, chain->GetFormatCodec()->GetFrameInfo().width);
    EXPECT_EQ(32u, chain->GetFormatCodec()->GetFrameInfo().height);
    const auto frame = chain->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(24u, frame->GetWidth());
}

} // namespace
