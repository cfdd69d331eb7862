// The overlay filter, the frame uploader and downloader, the colour space converter and what the effect factory
// makes by class id.
#include "CompositionTestSupport.h"

#include "Korrin/Proc/SettingsComposition.h"
#include "Korrin/Proc/SettingsTransitions.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Korrin;
using namespace Korrin::Proc;
using namespace CompositionTestSupport;
using DecoderTestSupport::Seek;
using FilterTestSupport::Filters;

namespace {

// The factory is fetched on the first call and held in a static, so the reference stays good for
// each later call from the tests.
IEffectFactory& Effects()
{
    static const boost::intrusive_ptr<IEffectFactory> factory = Core::CoreManager::Instance()->GetEffectFactory();
    return *factory;
}

// Gives one picture for every frame and remembers what it was asked.
class FixedPicture final : public RefCountedObject<IOverlayProvider>
{
public:
    explicit FixedPicture(boost::intrusive_ptr<IDataVideo> picture)
        : m_picture(std::move(picture))
    { }
    void Reset() override { }
    Core::Statistic GetStatistic() const override { return Core::Statistic(); }
    // Hands out the same object on each call, so a filter that wrote into the picture would spoil
    // its later frames. The crop argument is left as the filter passed it in.
    boost::intrusive_ptr<IDataVideo> GetPicture(long long timeUs, const Conf::FrameInfo& frame, CropInfo&) override
    {
        times.push_back(timeUs);
        asked = frame;
        return m_picture;
    }

    // One entry per call and not cleared by Reset, so a test that compares the whole list needs a
    // provider of its own. `asked` keeps the last call only.
    std::vector<long long> times;
    Conf::FrameInfo asked;

private:
    const boost::intrusive_ptr<IDataVideo> m_picture;
};

// A BGRA picture of one colour and alpha, straight (not premultiplied).
boost::intrusive_ptr<IDataVideo> Picture(int width, int height, uint8_t grey, uint8_t alpha)
{
    const auto picture = DataVideoFF::Create(Conf::PIXEL_FORMAT_BGRA, width, height, 1, 1);
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by the line size, which may be larger than the 4 * width bytes of
        // pixels.
        uint8_t* row = picture->GetData(0) + static_cast<ptrdiff_t>(y) * picture->GetLineSize(0);
        for (int x = 0; x < width; ++x) {
            // The colour is not scaled by the alpha: white at alpha 128 is stored as 255, 255,
            // 255, 128, where a premultiplied picture would hold 128 in each.
            row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = grey;
            row[4 * x + 3] = alpha;
        }
    }
    return picture;
}

// A map of nothing but black over 1 s: its frames share one picture.
struct BlackMap
{
    BlackMap()
    {
        SettingsResizer settings;
        settings.resizeKind = SettingsResizer::KIND_SCALE;
        settings.outputWidth = 64;
        settings.outputHeight = 36;
        map->SetOutputSettings(settings);
        // The white clip moves to 1 s, which leaves nothing under the first second: black from 0
        // to 1 s, white up to 2 s.
        handle->SetPosition(kSecond);
    }
    // Declared before the handle, whose initializer adds the clip to this map; both are ready when
    // the constructor's body runs. The handle is kept as a member because a dropped handle takes
    // its clip out of the map.
    boost::intrusive_ptr<ISmartMapVideo> map = Filters().CreateSmartMapVideo(ImplNames::DEFAULT);
    boost::intrusive_ptr<IMappedStreamVideo> handle = map->AddStream(new SyntheticVideo(kSecond, 255));
};

TEST(OverlayFilter, BlendsAStraightAlphaPictureAndPassesFramesWithoutAProvider)
{
    BlackMap black;
    const auto filter = Filters().CreateOverlayFilter(black.map, ImplNames::DEFAULT);
    EXPECT_EQ(2 * kSecond, filter->GetDuration());
    const auto plain = filter->Read();
    ASSERT_TRUE(plain);
    EXPECT_TRUE(Near(Centre(*plain), 0, 0, 0, 0)) << "no provider: the frame passes";

    boost::intrusive_ptr<FixedPicture> provider(new FixedPicture(Picture(32, 36, 255, 128)));
    filter->SetOverlayProvider(provider.get());
    // 0.5 s lies in the black second, so what is read there is the overlay blended over black.
    Seek(*filter, 500000);
    const auto frame = filter->Read();
    ASSERT_TRUE(frame);
    const Bgra blended = PixelAt(*frame, 10, 10);
    // White at alpha 128 over black is 255 * 128 / 255 = 128; a blend that divides by 256 and cuts
    // off gets 127. Either rounding is accepted.
    EXPECT_TRUE(blended.r == 127 || blended.r == 128) << blended.r;
    EXPECT_EQ(blended.r, blended.g);
    EXPECT_EQ(blended.r, blended.b);
    EXPECT_EQ(255, blended.a);
    EXPECT_TRUE(Near(PixelAt(*frame, 40, 10), 0, 0, 0, 0)) << "beyond the picture the frame stays";
    // Asked once, with the frame's own time: the read before had no provider to ask. The size it
    // is given is the frame's 64 x 36, not the picture's 32 x 36.
    EXPECT_EQ((std::vector<long long> { 500000 }), provider->times);
    EXPECT_EQ(64u, provider->asked.width);
    EXPECT_EQ(36u, provider->asked.height);

    // Read from the map itself, past the filter: had the filter blended in place, the shared black
    // would now show grey.
    const auto later = FrameAt(*black.map, 0);
    EXPECT_TRUE(Near(Centre(*later), 0, 0, 0, 0)) << "the black picture the map shares is not written";

    // A picture that covers nothing (alpha 0 everywhere, whatever its colour) leaves the frame as it is, uncopied.
    boost::intrusive_ptr<FixedPicture> clear(new FixedPicture(Picture(64, 36, 255, 0)));
    filter->SetOverlayProvider(clear.get());
    const auto uncovered = FrameAt(*filter, 0);
    ASSERT_TRUE(uncovered);
    EXPECT_TRUE(Near(PixelAt(*uncovered, 10, 10), 0, 0, 0, 0));
    // Equal data addresses show that no copy was made; the comparison works because the map's
    // black frames share one picture.
    EXPECT_EQ(FrameAt(*black.map, 0)->GetData(0), uncovered->GetData(0)) << "the shared picture is passed on";
    // One opaque pixel in the last row is enough to blend.
    const auto dot = Picture(64, 36, 255, 0);
    // Row 35, pixel 63, fourth byte: the alpha of the very last pixel, so a search for covered
    // pixels that stops early would miss it.
    dot->GetData(0)[35 * dot->GetLineSize(0) + 4 * 63 + 3] = 255;
    boost::intrusive_ptr<FixedPicture> dotted(new FixedPicture(dot));
    filter->SetOverlayProvider(dotted.get());
    const auto covered = FrameAt(*filter, 0);
    EXPECT_TRUE(Near(PixelAt(*covered, 63, 35), 255, 255, 255, 0));
    EXPECT_EQ(255, PixelAt(*covered, 63, 35).a);
    // The neighbour is white too but has alpha 0, so its colour must not leak into the frame.
    EXPECT_TRUE(Near(PixelAt(*covered, 62, 35), 0, 0, 0, 0));
    EXPECT_TRUE(Near(Centre(*FrameAt(*black.map, 0)), 0, 0, 0, 0));
    filter->SetOverlayProvider(nullptr);
    EXPECT_TRUE(Near(PixelAt(*FrameAt(*filter, 0), 10, 10), 0, 0, 0, 0));
    EXPECT_THROW(Filters().CreateOverlayFilter(nullptr, ImplNames::DEFAULT), std::invalid_argument);
}

// A title over a frame that the map passed on as decoded looks exactly as over the same frame composed; a picture that
// covers nothing leaves the decoded frame as it came.
TEST(OverlayFilter, BlendsOverADecodedFrameAsOverTheComposedOne)
{
    const std::string red = SolidClip("red", 160, 90, 6);
    // Each call builds its own map and filter, so pass-through is the only difference between two
    // calls with the same provider. `clip` has to live until the frame is read, or the map would
    // lose the clip.
    const auto overlaid = [&red](bool passThrough, boost::intrusive_ptr<FixedPicture> provider) {
        const auto map = Filters().CreateSmartMapVideo(ImplNames::DEFAULT);
        map->SetDecodedPassThrough(passThrough);
        const auto clip = map->AddStream(DecodedVideo(red));
        const auto filter = Filters().CreateOverlayFilter(map, ImplNames::DEFAULT);
        filter->SetOverlayProvider(provider.get());
        return FrameAt(*filter, kSecond);
    };
    // Smaller than the 160 x 90 frame, so the comparison takes in blended pixels as well as
    // untouched ones.
    boost::intrusive_ptr<FixedPicture> title(new FixedPicture(Picture(100, 60, 40, 150)));
    const auto composed = overlaid(false, title);
    const auto passed = overlaid(true, title);
    ASSERT_TRUE(composed && passed);
    EXPECT_EQ(Conf::PIXEL_FORMAT_BGRA, passed->GetPixelFormat());
    EXPECT_TRUE(SamePixels(*composed, *passed));
    // Guards against two frames that agree only because both lack the title. Here red becomes
    // about (40 * 150 + 255 * 105) / 255 = 129, far from 255.
    EXPECT_FALSE(Near(PixelAt(*passed, 50, 30), 255, 0, 0)) << "the title shows";

    boost::intrusive_ptr<FixedPicture> clear(new FixedPicture(Picture(160, 90, 255, 0)));
    const auto untitled = overlaid(true, clear);
    ASSERT_TRUE(untitled);
    // Still in the decoder's format: the filter converts to BGRA only when there is something to
    // blend.
    EXPECT_EQ(Conf::PIXEL_FORMAT_YUV420P, untitled->GetPixelFormat());
    EXPECT_TRUE(SamePixels(*overlaid(false, clear), *AsBgra(untitled)));
}

TEST(FrameTransfers, TheUploaderPassesFramesPositionsAndSeeks)
{
    BlackMap black;
    const auto uploader = Filters().CreateVideoFilter(black.map, SettingsFrameUploader(), ImplNames::DEFAULT);
    Seek(*uploader, 1200000);
    EXPECT_EQ(1200000, uploader->GetPosition());
    const auto frame = uploader->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(1200000, frame->GetTime());
    EXPECT_EQ(black.map->GetPosition(), uploader->GetPosition()) << "positions through the chain agree";
    EXPECT_EQ(2 * kSecond, uploader->GetDuration());

    for (const std::string& classId : { SettingsFrameDownloader::CLASS_ID, SettingsFrameUploader::CLASS_ID }) {
        const auto effect
            = boost::dynamic_pointer_cast<IOneInputEffectVideo>(Effects().CreateEffect(classId, ImplNames::DEFAULT));
        ASSERT_TRUE(effect) << classId;
        // The downloader's settings initialize both effects, the uploader included.
        SettingsFrameDownloader settings;
        effect->Initialize(settings);
        // A second pointer, because Process takes it by reference and could replace it; `frame`
        // keeps the original to compare with.
        boost::intrusive_ptr<IDataVideo> passed = frame;
        effect->Process(passed);
        EXPECT_EQ(frame.get(), passed.get()) << classId;
    }
    // The OGL effect is only created here, neither initialized nor run.
    const auto ogl = Effects().CreateEffect(SettingsFrameUploader::CLASS_ID, ImplNames::OGL);
    EXPECT_TRUE(ogl);
}

TEST(ColorSpaceConverter, GivesRgb24RowsOfThreeBytesPerPixelFromADecodedClip)
{
    const auto clip = DecodedVideo(SolidClip("red", 160, 90, 6));
    const auto converter = boost::dynamic_pointer_cast<IOneInputEffectVideo>(
        Effects().CreateEffect(IColorSpaceConverter::CLASS_ID, ImplNames::DEFAULT));
    ASSERT_TRUE(converter);
    auto frame = clip->Read();
    // The refused call must leave the frame usable, since the same frame is converted below.
    EXPECT_THROW(converter->Process(frame), std::logic_error) << "no format given yet";
    converter->Initialize(IColorSpaceConverter::MakeSettings({ Conf::PIXEL_FORMAT_RGB24 }));
    // Taken beforehand, because Process puts the converted picture in place of the decoded one.
    const avTime time = frame->GetTime();
    converter->Process(frame);
    EXPECT_EQ(Conf::PIXEL_FORMAT_RGB24, frame->GetPixelFormat());
    EXPECT_EQ(160u, frame->GetWidth());
    EXPECT_EQ(90u, frame->GetHeight());
    EXPECT_GE(frame->GetLineSize(0), 3 * 160);
    EXPECT_EQ(time, frame->GetTime());
    const uint8_t* row = frame->GetData(0) + 45 * frame->GetLineSize(0);
    // Looks at x = 0, 53, 106 and 159, both edges included, in the middle row. Red comes first in
    // each three bytes; the tolerance of 12 allows for what coding and colour conversion lose.
    for (int x = 0; x < 160; x += 53) {
        EXPECT_NEAR(255, row[3 * x], 12);
        EXPECT_NEAR(0, row[3 * x + 1], 12);
        EXPECT_NEAR(0, row[3 * x + 2], 12);
    }

    // Refused even by a converter already set up: an empty format list, the format 99 and the
    // settings of another effect.
    EXPECT_THROW(converter->Initialize(IColorSpaceConverter::MakeSettings({})), std::invalid_argument);
    EXPECT_THROW(converter->Initialize(IColorSpaceConverter::MakeSettings({ 99 })), std::invalid_argument);
    EXPECT_THROW(converter->Initialize(SettingsFrameDownloader()), std::invalid_argument);
}

TEST(EffectFactory, MakesTheCompositionsEffectsByClassIdAndNothingForOthers)
{
    EXPECT_TRUE(Effects().CreateAudioEffect(SettingsEffectAudioMixer::CLASS_ID, ImplNames::DEFAULT));
    EXPECT_TRUE(Effects().CreateEffect(SettingsEffectAudioMixer::CLASS_ID, ImplNames::DEFAULT));
    // The crossfade's id is a real one, yet neither audio call makes anything of it. The other two
    // are written as std::string because a braced list in a range-for needs one element type.
    for (const std::string& unknown :
        { std::string("no.such.effect"), std::string(), SettingsTransitionCrossfade::CLASS_ID }) {
        EXPECT_FALSE(Effects().CreateAudioEffect(unknown, ImplNames::DEFAULT)) << unknown;
        EXPECT_FALSE(Effects().CreateAudioTransitionEffect(unknown, ImplNames::DEFAULT)) << unknown;
    }
    EXPECT_FALSE(Effects().CreateVideoTransitionEffect("no.such.effect", ImplNames::DEFAULT));
    EXPECT_FALSE(Effects().CreateEffect("no.such.effect", ImplNames::DEFAULT));

    // Every effect takes a progress function; an effect that takes no property tree refuses one.
    const auto mixing = Effects().CreateAudioEffect(SettingsEffectAudioMixer::CLASS_ID, ImplNames::DEFAULT);
    mixing->SetProgressFunction(TimeToProgress(&TimeToProgress::Linear));
    EXPECT_THROW(mixing->Initialize(SettingsFrameUploader()), std::invalid_argument);
    EXPECT_THROW(mixing->Initialize(Core::Property()), std::invalid_argument);
    EXPECT_DOUBLE_EQ(0.25, TimeToProgress::Linear(0.25));
    // Calling an empty boost::function would throw, so the wrapper has to fall back to linear by
    // itself: 0.5 gives 0.5.
    EXPECT_DOUBLE_EQ(0.5, TimeToProgress(boost::function<double(double)>())(0.5)) << "no function: linear";
}

} // namespace
