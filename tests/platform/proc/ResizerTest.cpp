/*
 * Tests resizing from the size arithmetic up to whole filters. Settings are first checked alone,
 * then given to resize effects that work on a drawn picture with known black and white areas, and
 * last to video filters that read generated files. The filter tests also check timing: frames have
 * to follow one another without gaps or overlaps, even when the source's times go back.
 */
#include "DecoderTestSupport.h"

#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/RefCountedObject.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

using namespace Korrin;
using namespace Korrin::Proc;
using namespace DecoderTestSupport;

namespace {

// Settings that scale by the given method. Tests that need another kind overwrite resizeKind
// afterwards.
SettingsResizer Resizer(int method, int width, int height, int quality = 0)
{
    SettingsResizer settings;
    settings.resizeKind = SettingsResizer::KIND_SCALE;
    settings.resizeMethod = method;
    settings.outputWidth = width;
    settings.outputHeight = height;
    settings.qualityHint = quality;
    return settings;
}

TEST(SettingsResizer, OutputFrameSizes)
{
    struct Case
    {
        int kind, method, targetWidth, targetHeight;
        Conf::FrameInfo input, expected;
    };
    // Methods 2 and 5 keep the picture's shape, while 1, 3 and 4 give the target size as it is.
    // Pixel aspect counts: 720 x 576 at 16:15 shows as 768 x 576, so a width of 114 gives a height
    // of 85.5, expected as 86 with square pixels. Method 5 does not enlarge: 640 x 480 stays as it
    // is inside 800 x 600.
    const Case cases[] = {
        { 4, 5, 800, 600, { 1920, 1080, 1, 1 }, { 800, 450, 1, 1 } },
        { 4, 5, 800, 600, { 640, 480, 1, 1 }, { 640, 480, 1, 1 } },
        { 4, 2, 114, 114, { 720, 576, 16, 15 }, { 114, 86, 1, 1 } },
        { 4, 2, 4096, 4096, { 5000, 3000, 1, 1 }, { 4096, 2458, 1, 1 } },
        { 4, 2, 114, 114, { 101, 203, 1, 1 }, { 57, 114, 1, 1 } }, // portrait
        { 4, 5, 800, 600, { 333, 77, 1, 1 }, { 332, 76, 1, 1 } }, // odd sizes round down to even
        { 4, 1, 300, 200, { 1920, 1080, 1, 1 }, { 300, 200, 1, 1 } },
        { 4, 3, 114, 64, { 1080, 1920, 1, 1 }, { 114, 64, 1, 1 } },
        { 4, 4, 0, 100, { 640, 480, 1, 1 }, { 640, 100, 1, 1 } }, // 0: the input's
        { 0, 2, 114, 114, { 640, 480, 4, 3 }, { 640, 480, 4, 3 } }, // no resize
        { 7, 2, 114, 114, { 640, 480, 1, 1 }, { 640, 480, 1, 1 } }, // unknown kinds do not resize
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.method << " " << c.input.width << "x" << c.input.height);
        SettingsResizer settings = Resizer(c.method, c.targetWidth, c.targetHeight);
        settings.resizeKind = c.kind;
        const Conf::FrameInfo output = settings.GetOutputFrameSize(c.input);
        EXPECT_EQ(c.expected.width, output.width);
        EXPECT_EQ(c.expected.height, output.height);
        EXPECT_EQ(c.expected.aspectX, output.aspectX);
        EXPECT_EQ(c.expected.aspectY, output.aspectY);
    }
}

TEST(SettingsResizer, ReadFromAPresetTree)
{
    Core::Property tree("resize");
    tree.SetChildT("kind", 4);
    tree.SetChildT("method", 3);
    tree.SetChildT("width", 1280);
    tree.SetChildT("height", 720);
    const SettingsResizer settings = IFilterResize::Property2Settings(tree);
    EXPECT_EQ(4, settings.resizeKind);
    EXPECT_EQ(3, settings.resizeMethod);
    EXPECT_EQ(1280, settings.outputWidth);
    EXPECT_EQ(720, settings.outputHeight);
    EXPECT_EQ(1, settings.aspectNum); // missing: the default
    // A tree without children reads as kind 0, which the size table above expects to leave
    // pictures alone.
    EXPECT_EQ(0, IFilterResize::Property2Settings(Core::Property("resize")).resizeKind);
}

// A 320 x 180 picture, black in its left quarter and white elsewhere.
boost::intrusive_ptr<IDataVideo> QuarterBlack()
{
    boost::intrusive_ptr<IDataVideo> frame = DataVideoFF::Create(0, 320, 180, 1, 1);
    frame->Fill(180, 0, 0, 0, ColorRGB { 255, 255, 255 });
    // Goes row by row through the line size, since rows may be padded in memory. 80 of the 320
    // columns are the black quarter.
    for (int y = 0; y < 180; ++y)
        std::fill_n(frame->GetData(0) + y * frame->GetLineSize(0), 80, 16);
    frame->SetTime(40000);
    frame->SetLength(40000);
    return frame;
}

// Reads the second byte of a four-byte pixel, so it fits packed BGRA frames and not the planar
// source. Green stands for brightness here, as the test picture is only black and white.
uint8_t Green(IDataVideo& frame, int x, int y)
{
    return frame.GetData(0)[y * frame.GetLineSize(0) + x * 4 + 1];
}

TEST(ResizeEffect, StretchLetterboxAndCropIntoBgra)
{
    const boost::intrusive_ptr<IEffectFactory> factory = Core::CoreManager::Instance()->GetEffectFactory();
    const auto resize
        = boost::dynamic_pointer_cast<IResize>(factory->CreateEffect(IResize::CLASS_ID, ImplNames::DEFAULT));
    ASSERT_TRUE(resize);

    resize->Initialize(Resizer(SettingsResizer::METHOD_LETTERBOX, 200, 200));
    boost::intrusive_ptr<IDataVideo> frame = QuarterBlack();
    // Process replaces the frame behind the pointer, so every step below has to start from a fresh
    // source picture.
    resize->Process(frame);
    ASSERT_EQ(200u, frame->GetWidth());
    ASSERT_EQ(200u, frame->GetHeight());
    EXPECT_EQ(30, frame->GetPixelFormat());
    EXPECT_EQ(40000, frame->GetTime());
    EXPECT_EQ(40000, frame->GetLength());
    // Scaled by 200 / 320, the picture is 112.5 rows high, which leaves bars of about 43 rows:
    // rows 10 and 190 fall in them and row 100 in the picture. The black quarter ends at column
    // 50. The limits of 20 and 235 leave room for rounding in scaling and colour conversion.
    EXPECT_LT(Green(*frame, 150, 10), 20); // bar above the 200 x 113 picture
    EXPECT_GT(Green(*frame, 150, 100), 235); // the white part
    EXPECT_LT(Green(*frame, 10, 100), 20); // the black quarter
    EXPECT_LT(Green(*frame, 150, 190), 20); // bar below

    // New settings reach an effect already in use. The height fits unscaled, so the crop drops
    // (320 - 180) / 2 = 70 columns on each side and keeps source columns 70 to 249, of which 70 to
    // 79 are black.
    resize->SetSettings(Resizer(SettingsResizer::METHOD_CROP, 180, 180));
    frame = QuarterBlack();
    resize->Process(frame);
    ASSERT_EQ(180u, frame->GetWidth());
    EXPECT_LT(Green(*frame, 3, 90), 20); // 10 columns of the black quarter survive the crop
    EXPECT_GT(Green(*frame, 20, 90), 235);
    EXPECT_GT(Green(*frame, 170, 90), 235);

    resize->Initialize(Resizer(SettingsResizer::METHOD_STRETCH, 64, 64, SettingsResizer::QUALITY_STILL));
    frame = QuarterBlack();
    resize->Process(frame);
    // Black ends at column 80 * 64 / 320 = 16; columns 10 and 24 are far enough from that edge for
    // the filter's smoothing not to matter.
    EXPECT_LT(Green(*frame, 10, 32), 20); // a quarter of 64 is black
    EXPECT_GT(Green(*frame, 24, 32), 235);

    // Settings of another type and a null frame are both refused with an exception.
    EXPECT_THROW(resize->Initialize(SettingsStreamOneFrame()), std::invalid_argument);
    boost::intrusive_ptr<IDataVideo> none;
    EXPECT_THROW(resize->Process(none), std::invalid_argument);
}

TEST(ResizeEffect, ComplexResizerPicksTheOutputFormatAndUnknownIdsGiveNothing)
{
    const boost::intrusive_ptr<IEffectFactory> factory = Core::CoreManager::Instance()->GetEffectFactory();
    const auto complex = boost::dynamic_pointer_cast<IResizeComplex>(
        factory->CreateEffect(IResizeComplex::EXTENDED_CLASS_ID, ImplNames::DEFAULT));
    ASSERT_TRUE(complex);
    complex->Initialize(Resizer(SettingsResizer::METHOD_FIT, 114, 114));
    // Set after Initialize, and it decides the format of the frame that Process leaves behind.
    complex->SetOutputPixelFormat(2);
    boost::intrusive_ptr<IDataVideo> frame = QuarterBlack();
    complex->Process(frame);
    EXPECT_EQ(2, frame->GetPixelFormat());
    EXPECT_EQ(114u, frame->GetWidth());
    // 180 * 114 / 320 = 64.1, rounded to 64.
    EXPECT_EQ(64u, frame->GetHeight());
    EXPECT_THROW(complex->SetOutputPixelFormat(28), std::invalid_argument);

    // An unknown or empty id is answered with a null pointer, not an exception, so callers have to
    // test the result.
    EXPECT_FALSE(factory->CreateEffect("effect.nothing", ImplNames::DEFAULT));
    EXPECT_FALSE(factory->CreateVideoEffect("", ImplNames::DEFAULT));
}

TEST(VideoFilter, FramesLastUntilTheNextAndTheLastUntilTheEnd)
{
    const std::string path = MediaFixtures::Generate("filter.mkv",
        QStringList(MediaFixtures::CodedVideo(96, 64, 25, 1)) << "-c:v"
                                                              << "libx264"
                                                              << "-preset"
                                                              << "ultrafast");
    const auto decoded = Video(path);
    const boost::intrusive_ptr<IFilterVideo> filter
        = Core::CoreManager::Instance()->GetFilterFactory()->CreateVideoFilter(decoded, ImplNames::DEFAULT);
    EXPECT_EQ(decoded->GetDuration(), filter->GetDuration());
    std::vector<boost::intrusive_ptr<IDataVideo>> frames;
    while (const auto frame = filter->Read())
        frames.push_back(frame);
    ASSERT_EQ(25u, frames.size());
    // Each frame has to end exactly where the next one starts, with no gap and no overlap.
    for (std::size_t i = 0; i + 1 < frames.size(); ++i)
        EXPECT_EQ(frames[i + 1]->GetTime(), frames[i]->GetTime() + frames[i]->GetLength());
    // The last frame has no successor to end it, so the stream's duration does.
    EXPECT_EQ(filter->GetDuration(), frames.back()->GetTime() + frames.back()->GetLength());

    // At 25 fps a frame lasts 40000, so frame 12 covers 480000 up to 520000 and is the one showing
    // at 500000. Reading then goes on with the next frame.
    Seek(*filter, 500000);
    EXPECT_EQ(12, MediaFixtures::ReadFrameNumber(*filter->Read()));
    EXPECT_EQ(13, MediaFixtures::ReadFrameNumber(*filter->Read()));
}

TEST(VideoFilter, ResizedStillKeepsItsImageFlagAndPalettesBecomeBgra)
{
    const std::string png = MediaFixtures::Generate(
        "palette.png", { "-f", "lavfi", "-i", "testsrc=s=333x77", "-frames:v", "1", "-pix_fmt", "pal8" });
    const auto filter = Core::CoreManager::Instance()->GetFilterFactory()->CreateVideoFilter(
        Video(png), Resizer(SettingsResizer::METHOD_FIT, 114, 114, 9), ImplNames::DEFAULT);
    const auto format = filter->GetFormatCodec();
    // The flag has to survive resizing, and the reported format has to give the resized size: 77 *
    // 114 / 333 = 26.4, so 26 rows. Both are checked before any frame is read.
    EXPECT_TRUE(format->GetProperty()[Conf::IFormatCodecVideo::TAG_IMAGE_FLAG].GetBool());
    EXPECT_EQ(114u, format->GetFrameInfo().width);
    EXPECT_EQ(26u, format->GetFrameInfo().height);
    const auto frame = filter->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(114u, frame->GetWidth());
    EXPECT_EQ(26u, frame->GetHeight());
    EXPECT_EQ(30, frame->GetPixelFormat());

    // Without resize settings the palette is still converted.
    const auto plain
        = Core::CoreManager::Instance()->GetFilterFactory()->CreateVideoFilter(Video(png), ImplNames::DEFAULT);
    EXPECT_EQ(30, plain->Read()->GetPixelFormat()); // palette pictures as BGRA
    EXPECT_THROW(plain->SetSettings(SettingsStreamOneFrame()), std::invalid_argument);
}

// Frames whose times go back, as a damaged source may give them.
class BackwardSource final : public RefCountedObject<IStreamVideo>
{
public:
    void Initialize(const Core::Property&) override { }
    Core::Property GetSettings() const override { return Core::Property(); }
    // Longer than the frames themselves reach: the last starts at 120000 and claims a length of
    // 40000, so it ends at 160000.
    avTime GetDuration() const override { return 200000; }
    avTime GetPosition() override { return 0; }
    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }
    void RequestSeek(avTime, boost::intrusive_ptr<IStream>) override { }
    void DoSeek() override { m_index = 0; }
    bool GetSeekResult() override { return true; }
    Core::Statistic GetStatistic() const override { return Core::Statistic(); }
    void Terminate() override { }
    bool IsTerminated() const override { return false; }
    void ReleaseInternalData() override { }
    boost::intrusive_ptr<IDataVideo> Read() override
    {
        // The third time is earlier than the second; a null pointer after the fourth frame ends
        // the stream.
        static const avTime times[] = { 0, 80000, 40000, 120000 };
        if (m_index >= 4)
            return nullptr;
        boost::intrusive_ptr<IDataVideo> frame = DataVideoFF::Create(30, 4, 4, 1, 1);
        frame->SetTime(times[m_index++]);
        frame->SetLength(40000);
        return frame;
    }
    // The filter has to work with a source that reports no format.
    boost::intrusive_ptr<Conf::IFormatCodecVideo> GetFormatCodec() const override { return nullptr; }

private:
    int m_index = 0;
};

TEST(VideoFilter, TimesNeverGoBack)
{
    const auto filter
        = Core::CoreManager::Instance()->GetFilterFactory()->CreateVideoFilter(new BackwardSource, ImplNames::DEFAULT);
    avTime last = -1;
    int frames = 0;
    while (const auto frame = filter->Read()) {
        // `last` is the end of the previous frame, not its start, so this forbids overlaps as well
        // as steps back.
        EXPECT_GE(frame->GetTime(), last);
        EXPECT_GT(frame->GetLength(), 0);
        last = frame->GetTime() + frame->GetLength();
        ++frames;
    }
    // No frame may be dropped to mend the order, and the last one has to be stretched to the
    // source's duration of 200000.
    EXPECT_EQ(4, frames);
    EXPECT_EQ(200000, last);
}

} // namespace
