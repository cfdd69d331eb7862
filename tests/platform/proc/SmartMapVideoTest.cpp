// The video smart map over clips made with the ffmpeg command and decoded by the layer: placements and their handles,
// overlaps, span effects, the output size and rate, and bad input.
#include "CompositionTestSupport.h"

#include "Korrin/Proc/SettingsEffectTranspose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Korrin;
using namespace Korrin::Proc;
using namespace CompositionTestSupport;
using DecoderTestSupport::Seek;
using FilterTestSupport::Filters;

namespace {

// Red and blue clips of 6 s at 160 x 90, and a green one at 4:3.
boost::intrusive_ptr<IStreamVideo> Red()
{
    return DecodedVideo(SolidClip("red", 160, 90, 6));
}

boost::intrusive_ptr<IStreamVideo> Blue()
{
    return DecodedVideo(SolidClip("blue", 160, 90, 6));
}

boost::intrusive_ptr<IMappedStreamVideo> Place(
    ISmartMapVideo& map, boost::intrusive_ptr<IStreamVideo> stream, avTime at)
{
    const auto handle = map.AddStream(stream);
    handle->SetPosition(at);
    return handle;
}

TEST(SmartMapVideo, APlacementLastsAsLongAsItsHandle)
{
    const auto map = NewMap();
    EXPECT_EQ(0, map->GetDuration());
    EXPECT_FALSE(map->Read()) << "an empty map reads nothing";
    auto first = Place(*map, Red(), 0);
    auto second = Place(*map, Blue(), 5 * kSecond);
    EXPECT_EQ(5 * kSecond, second->GetPosition());
    EXPECT_EQ(6 * kSecond, second->GetDuration());
    EXPECT_EQ(11 * kSecond, map->GetDuration());

    second = nullptr;
    EXPECT_EQ(6 * kSecond, map->GetDuration()) << "dropping the later handle shortens the map";
    second = Place(*map, Blue(), 5 * kSecond);
    first = nullptr;
    EXPECT_EQ(11 * kSecond, map->GetDuration()) << "the end is the later placement's";
    const auto frame = FrameAt(*map, 1 * kSecond);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(Near(Centre(*frame), 0, 0, 0, 0)) << "nothing placed at 1 s: black";
    EXPECT_EQ(255, Centre(*frame).a);
    EXPECT_EQ(1 * kSecond, frame->GetTime());
    EXPECT_EQ(5 * kSecond, frame->GetTime() + frame->GetLength()) << "the black frame lasts until the next placement";
    EXPECT_TRUE(Near(Centre(*FrameAt(*map, 5 * kSecond)), 0, 0, 255));
}

// A walk of placings, moves (one handle at a time, or many at once: every placement from a start on shifted later by
// one amount, which keeps the stack's order, or scattered starts, which restack it) and dropped handles over many
// placements of one-second synthetic greys, checked against what the stack should be after each step: the map's end,
// every handle's place and length, and, at probe times, the placement on top (the one that starts later, of equal
// starts the one placed later), or black where none covers.
TEST(SmartMapVideo, ManyPlacementsMovedAndDroppedStackByStartThenPlacingOrder)
{
    struct Placed
    {
        boost::intrusive_ptr<IMappedStreamVideo> handle;
        int grey = 0;
        int order = 0; // placing order
        avTime position = 0;
    };
    const auto map = NewMap();
    std::vector<Placed> placed;
    std::mt19937 random(7);
    int placings = 0;
    const auto place = [&](avTime at) {
        const int grey = 10 + 6 * (placings % 40);
        Placed entry { map->AddStream(new SyntheticVideo(kSecond, uint8_t(grey))), grey, placings++, at };
        entry.handle->SetPosition(at);
        placed.push_back(std::move(entry));
    };
    const auto somewhere = [&random] { return avTime(random() % 24) * kSecond / 2; };
    for (int i = 0; i < 40; ++i)
        place(somewhere());
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::size_t which = random() % placed.size();
        switch (random() % 4) {
        case 0:
            placed[which].position = somewhere();
            placed[which].handle->SetPosition(placed[which].position);
            break;
        case 3: {
            std::vector<std::pair<IMappedStreamVideo*, avTime>> starts;
            const avTime from = placed[which].position;
            const avTime by = avTime(random() % 3) * kSecond / 2;
            const bool scatter = random() % 2 == 0;
            for (std::size_t i = 0; i < placed.size(); ++i) {
                if (scatter ? i % 3 != which % 3 : placed[i].position < from)
                    continue;
                placed[i].position = scatter ? somewhere() : placed[i].position + by;
                starts.emplace_back(placed[i].handle.get(), placed[i].position);
            }
            map->SetPositions(starts);
            break;
        }
        case 1:
            if (placed.size() > 1) {
                placed.erase(placed.begin() + std::ptrdiff_t(which));
                break;
            }
            [[fallthrough]];
        default:
            place(somewhere());
        }
        avTime end = 0;
        for (const Placed& entry : placed) {
            end = std::max(end, entry.position + kSecond);
            ASSERT_EQ(entry.position, entry.handle->GetPosition());
            ASSERT_EQ(kSecond, entry.handle->GetDuration());
        }
        ASSERT_EQ(end, map->GetDuration());
        if (step % 30 != 0)
            continue;
        for (avTime time = kSecond / 4; time < end; time += kSecond / 2) {
            const Placed* top = nullptr;
            for (const Placed& entry : placed) {
                if (entry.position <= time && time < entry.position + kSecond
                    && (!top
                        || std::make_pair(entry.position, entry.order) > std::make_pair(top->position, top->order)))
                    top = &entry;
            }
            const auto frame = FrameAt(*map, time);
            ASSERT_TRUE(frame);
            ASSERT_EQ(top ? top->grey : 0, Centre(*frame).r) << "at " << time;
        }
    }
}

TEST(SmartMapVideo, WhereNothingCoversAnEffectTheLaterPlacementShows)
{
    const auto map = NewMap();
    const auto red = Place(*map, Red(), 0);
    const auto blue = Place(*map, Blue(), 5 * kSecond);
    EXPECT_TRUE(Near(Centre(*FrameAt(*map, 4900000)), 255, 0, 0));
    EXPECT_TRUE(Near(Centre(*FrameAt(*map, 5500000)), 0, 0, 255)) << "the later-starting placement is on top";

    // Equal starts: the one placed later.
    const auto map2 = NewMap();
    const auto blue2 = Place(*map2, Blue(), 0);
    const auto red2 = Place(*map2, Red(), 0);
    EXPECT_TRUE(Near(Centre(*FrameAt(*map2, 2 * kSecond)), 255, 0, 0));
    red2->SetPosition(1 * kSecond);
    blue2->SetPosition(2 * kSecond);
    EXPECT_TRUE(Near(Centre(*FrameAt(*map2, 3 * kSecond)), 0, 0, 255)) << "moving a placement restacks it";
    map->SetPositions({ { red2.get(), 4 * kSecond } });
    EXPECT_EQ(1 * kSecond, red2->GetPosition()) << "a map skips the handles of another";
}

TEST(SmartMapVideo, ATransitionRendersTheTwoTopmostPlacementsByItsProgress)
{
    const auto map = NewMap();
    const auto red = Place(*map, Red(), 0);
    const auto blue = Place(*map, Blue(), 3 * kSecond);
    boost::intrusive_ptr<GreyProgressEffect> effect(new GreyProgressEffect);
    effect->SetProgressFunction(TimeToProgress(&TimeToProgress::Linear));
    const auto span = map->AddEffect(effect, 3 * kSecond, 4 * kSecond);

    const struct
    {
        avTime time;
        int grey; // -1: no effect, blue
    } cases[] = { { 3000000, 0 }, { 3500000, 128 }, { 3750000, 191 }, { 3999999, 255 }, { 4000000, -1 } };
    for (const auto& probe : cases) {
        const auto frame = FrameAt(*map, probe.time);
        ASSERT_TRUE(frame) << probe.time;
        EXPECT_EQ(probe.time, frame->GetTime());
        if (probe.grey < 0)
            EXPECT_TRUE(Near(Centre(*frame), 0, 0, 255)) << probe.time;
        else
            EXPECT_TRUE(Near(Centre(*frame), probe.grey, probe.grey, probe.grey, 1)) << probe.time;
    }

    // The progress function shapes p; reading on walks the span frame by frame.
    effect->SetProgressFunction(TimeToProgress([](double t) { return 1 - t; }));
    EXPECT_TRUE(Near(Centre(*FrameAt(*map, 3250000)), 191, 191, 191, 1));
    Seek(*map, 3 * kSecond);
    int frames = 0;
    while (const auto frame = map->Read()) {
        if (frame->GetTime() >= 4 * kSecond)
            break;
        ++frames;
        EXPECT_LE(frame->GetTime() + frame->GetLength(), 4 * kSecond) << "frames end at the span's end";
    }
    EXPECT_EQ(25, frames) << "one frame per source frame at 25 fps";
}

TEST(SmartMapVideo, TwoClipsWithAOneSecondOverlapReadFrameByFrame)
{
    const auto map = NewMap();
    const auto red = Place(*map, Red(), 0);
    const auto blue = Place(*map, Blue(), 5 * kSecond);
    int frames = 0;
    avTime end = 0;
    while (const auto frame = map->Read()) {
        EXPECT_EQ(end, frame->GetTime()) << "frames join without gaps";
        EXPECT_EQ(40000, frame->GetLength()) << frame->GetTime();
        const bool isBlue = frame->GetTime() >= 5 * kSecond;
        EXPECT_TRUE(Near(Centre(*frame), isBlue ? 0 : 255, 0, isBlue ? 255 : 0)) << frame->GetTime();
        EXPECT_EQ(map->GetPosition(), frame->GetTime() + frame->GetLength());
        end = frame->GetTime() + frame->GetLength();
        ++frames;
    }
    EXPECT_EQ(275, frames);
    EXPECT_EQ(11 * kSecond, end);
    EXPECT_FALSE(map->Read()) << "the end stays the end";
}

TEST(SmartMapVideo, EmptySpansAndSpansOverFewerThanTwoPlacementsDoNothing)
{
    const auto map = NewMap();
    const auto red = Place(*map, Red(), 0);
    const auto blue = Place(*map, Blue(), 3 * kSecond);
    boost::intrusive_ptr<GreyProgressEffect> effect(new GreyProgressEffect);
    const auto empty = map->AddEffect(effect, 4 * kSecond, 4 * kSecond);
    const auto reversed = map->AddEffect(effect, 5 * kSecond, 4 * kSecond);
    const auto alone = map->AddEffect(effect, 1 * kSecond, 2 * kSecond);
    EXPECT_TRUE(empty && reversed && alone);
    EXPECT_TRUE(Near(Centre(*FrameAt(*map, 4 * kSecond)), 0, 0, 255));
    EXPECT_TRUE(Near(Centre(*FrameAt(*map, 4500000)), 0, 0, 255));
    EXPECT_TRUE(Near(Centre(*FrameAt(*map, 1500000)), 255, 0, 0));
    EXPECT_EQ(0, effect->renders);
    EXPECT_EQ(9 * kSecond, map->GetDuration()) << "effects do not extend the map";

    // Dropping the handle of a span takes the effect away.
    auto covering = map->AddEffect(effect, 3 * kSecond, 6 * kSecond);
    EXPECT_TRUE(Near(Centre(*FrameAt(*map, 4500000)), 128, 128, 128, 1));
    covering = nullptr;
    EXPECT_TRUE(Near(Centre(*FrameAt(*map, 4500000)), 0, 0, 255));
}

TEST(SmartMapVideo, FramesHaveTheOutputSizeWithBlackBarsAndComeAtTheOutputRate)
{
    const auto map = NewMap();
    const auto red = Place(*map, Red(), 0);
    auto first = FrameAt(*map, 0);
    EXPECT_EQ(160u, first->GetWidth()) << "before any settings, the first placement's size";
    EXPECT_EQ(90u, first->GetHeight());
    EXPECT_EQ(Conf::PIXEL_FORMAT_BGRA, first->GetPixelFormat());
    EXPECT_EQ(40000, first->GetLength()) << "without a rate, frames follow the source";

    SettingsResizer settings;
    settings.resizeKind = SettingsResizer::KIND_SCALE;
    settings.resizeMethod = SettingsResizer::METHOD_LETTERBOX;
    settings.outputWidth = 320;
    settings.outputHeight = 240;
    map->SetOutputSettings(settings);
    map->SetOutputFrameRate(10, 1);
    const auto frame = FrameAt(*map, 1234567);
    ASSERT_TRUE(frame);
    EXPECT_EQ(320u, frame->GetWidth());
    EXPECT_EQ(240u, frame->GetHeight());
    EXPECT_TRUE(Near(PixelAt(*frame, 160, 5), 0, 0, 0, 0)) << "letterbox bar";
    EXPECT_TRUE(Near(PixelAt(*frame, 160, 234), 0, 0, 0, 0)) << "letterbox bar";
    EXPECT_TRUE(Near(Centre(*frame), 255, 0, 0));
    EXPECT_EQ(1200000, frame->GetTime()) << "the frame covering the time, stamped with its own";
    EXPECT_EQ(100000, frame->GetLength());

    Seek(*map, 0);
    int frames = 0;
    avTime expected = 0;
    while (const auto next = map->Read()) {
        EXPECT_EQ(expected, next->GetTime());
        expected += next->GetLength();
        ++frames;
    }
    EXPECT_EQ(60, frames);
    EXPECT_EQ(6 * kSecond, expected);

    settings.resizeMethod = SettingsResizer::METHOD_STRETCH;
    map->SetOutputSettings(settings);
    EXPECT_TRUE(Near(PixelAt(*FrameAt(*map, 0), 160, 5), 255, 0, 0)) << "stretched: no bars";
    map->SetOutputFrameRate(0, 0);
    EXPECT_EQ(40000, FrameAt(*map, 0)->GetLength());
    EXPECT_THROW(map->SetOutputFrameRate(-25, 1), std::invalid_argument);
    EXPECT_THROW(map->SetOutputFrameRate(25, 0), std::invalid_argument);
}

// A 4:3 clip whose top 12 rows are blue, the rest red, into a 16:9 output by each resize method.
TEST(SmartMapVideo, FramesOfAnotherShapeAreFittedByTheOutputsResizeMethod)
{
    const std::string banded = MediaFixtures::Generate("banded.mp4",
        { "-f", "lavfi", "-i", "color=c=red:s=160x120:r=25:d=1,drawbox=x=0:y=0:w=160:h=12:color=blue:t=fill", "-c:v",
            "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p" });
    const struct
    {
        int method;
        bool blueTop; // the output's top middle shows the blue band
        bool bars; // black bars left and right
    } cases[] = { { SettingsResizer::METHOD_STRETCH, true, false }, { SettingsResizer::METHOD_LETTERBOX, true, true },
        { SettingsResizer::METHOD_CROP, false, false } };
    for (const auto& method : cases) {
        const auto map = NewMap();
        const auto clip = Place(*map, DecodedVideo(banded), 0);
        SettingsResizer settings;
        settings.resizeKind = SettingsResizer::KIND_SCALE;
        settings.resizeMethod = method.method;
        settings.outputWidth = 160;
        settings.outputHeight = 90;
        map->SetOutputSettings(settings);
        const auto frame = FrameAt(*map, 0);
        ASSERT_TRUE(frame);
        EXPECT_EQ(160u, frame->GetWidth());
        EXPECT_EQ(90u, frame->GetHeight());
        EXPECT_TRUE(
            method.blueTop ? Near(PixelAt(*frame, 80, 3), 0, 0, 255, 40) : Near(PixelAt(*frame, 80, 3), 255, 0, 0, 40))
            << "method " << method.method;
        EXPECT_TRUE(method.bars ? Near(PixelAt(*frame, 5, 45), 0, 0, 0, 0) : Near(PixelAt(*frame, 5, 45), 255, 0, 0))
            << "method " << method.method;
    }
}

// With the decoded pass-through on, the frames that need no composing come as decoded and show, converted, exactly the
// composed frame's picture; the frames of a transition, of a placement of another size and the black ones stay
// composed, and so does every frame when the fitting is not the default conversion.
TEST(SmartMapVideo, ThePassThroughGivesDecodedFramesOnlyWhereNothingIsComposed)
{
    // Red from 0 s, blue from 5 s with a transition over [5, 6), nothing over [11, 12), a 4:3 green clip from 12 s.
    struct Project
    {
        explicit Project(bool passThrough, int quality)
        {
            SettingsResizer settings;
            settings.resizeKind = SettingsResizer::KIND_SCALE;
            settings.resizeMethod = SettingsResizer::METHOD_LETTERBOX;
            settings.outputWidth = 160;
            settings.outputHeight = 90;
            settings.qualityHint = quality;
            map->SetOutputSettings(settings);
            map->SetOutputFrameRate(25, 1);
            map->SetDecodedPassThrough(passThrough);
        }
        const boost::intrusive_ptr<ISmartMapVideo> map = NewMap();
        const boost::intrusive_ptr<IMappedStreamVideo> red = Place(*map, Red(), 0);
        const boost::intrusive_ptr<IMappedStreamVideo> blue = Place(*map, Blue(), 5 * kSecond);
        const boost::intrusive_ptr<IMappedEffect> span
            = map->AddEffect(new GreyProgressEffect, 5 * kSecond, 6 * kSecond);
        const boost::intrusive_ptr<IMappedStreamVideo> green
            = Place(*map, DecodedVideo(SolidClip("green", 160, 120, 1)), 12 * kSecond);
    };
    const struct
    {
        int quality;
        bool passes; // where nothing is composed
    } cases[] = { { SettingsResizer::QUALITY_MOVING, true }, { SettingsResizer::QUALITY_STILL, false } };
    for (const auto& probe : cases) {
        const Project composed(false, probe.quality);
        const Project passed(true, probe.quality);
        int frames = 0;
        int decoded = 0;
        while (const auto frame = passed.map->Read()) {
            const auto reference = composed.map->Read();
            ASSERT_TRUE(reference);
            const avTime time = frame->GetTime();
            ASSERT_EQ(reference->GetTime(), time);
            EXPECT_EQ(reference->GetLength(), frame->GetLength()) << time;
            const bool uncomposed = time < 5 * kSecond || (6 * kSecond <= time && time < 11 * kSecond);
            EXPECT_EQ(probe.passes && uncomposed ? Conf::PIXEL_FORMAT_YUV420P : Conf::PIXEL_FORMAT_BGRA,
                frame->GetPixelFormat())
                << "at " << time << " quality " << probe.quality;
            EXPECT_TRUE(SamePixels(*reference, *AsBgra(frame))) << "at " << time << " quality " << probe.quality;
            decoded += frame->GetPixelFormat() == Conf::PIXEL_FORMAT_YUV420P;
            ++frames;
        }
        EXPECT_EQ(13 * 25, frames);
        EXPECT_EQ(probe.passes ? 250 : 0, decoded);
        EXPECT_FALSE(composed.map->Read());
    }
}

TEST(SmartMapVideo, NullInputsThrowAndLeaveTheMapAsItWas)
{
    const auto map = NewMap();
    const auto red = Place(*map, Red(), 0);
    EXPECT_THROW(map->AddStream(nullptr), std::invalid_argument);
    EXPECT_THROW(map->AddEffect(nullptr, 0, kSecond), std::invalid_argument);
    EXPECT_EQ(6 * kSecond, map->GetDuration());
    EXPECT_TRUE(Near(Centre(*FrameAt(*map, 0)), 255, 0, 0));
}

TEST(SmartMapVideo, NegativeSeeksReadFromTheStartAndSeeksPastTheEndReadNothing)
{
    const auto map = NewMap();
    const auto red = Place(*map, Red(), 0);
    const auto frame = FrameAt(*map, -5 * kSecond);
    ASSERT_TRUE(frame);
    EXPECT_EQ(0, frame->GetTime());
    EXPECT_FALSE(FrameAt(*map, 6 * kSecond));
    EXPECT_FALSE(FrameAt(*map, 60 * kSecond));
    EXPECT_TRUE(FrameAt(*map, 5990000)) << "the last frame";
}

TEST(SmartMapVideo, AFailingPlacedStreamGivesAFilterExceptionAndTheMapWorksAgainAfterASeek)
{
    const auto map = NewMap();
    boost::intrusive_ptr<SyntheticVideo> stream(new SyntheticVideo(2 * kSecond, 200));
    const auto handle = Place(*map, stream, 0);
    ASSERT_TRUE(map->Read());
    stream->failNextRead = true;
    EXPECT_THROW(
        {
            for (int i = 0; i < 100; ++i)
                map->Read();
        },
        FilterException);
    Seek(*map, 1 * kSecond);
    const auto frame = map->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(1 * kSecond, frame->GetTime());
    EXPECT_TRUE(Near(Centre(*frame), 200, 200, 200, 0));
    int left = 1;
    while (map->Read())
        ++left;
    EXPECT_EQ(25, left) << "the rest of the stream";
}

// Playing from the picture on show seeks the map to the frame it read last: the placed stream reads on from where it
// stands. A seek anywhere else seeks the placed stream.
TEST(SmartMapVideo, ASeekWithinTheFrameAtHandReadsOnWithoutSeekingThePlacedStream)
{
    const auto map = NewMap();
    boost::intrusive_ptr<SyntheticVideo> stream(new SyntheticVideo(2 * kSecond, 200));
    const auto handle = Place(*map, stream, 0);
    ASSERT_TRUE(map->Read());
    EXPECT_EQ(2, stream->reads) << "the frame and the one after it, which tells where the first ends";
    Seek(*map, 20000);
    auto frame = map->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(20000, frame->GetTime());
    EXPECT_EQ(2, stream->reads);
    frame = map->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(40000, frame->GetTime());
    EXPECT_EQ(3, stream->reads);
    Seek(*map, kSecond);
    frame = map->Read();
    ASSERT_TRUE(frame);
    EXPECT_EQ(kSecond, frame->GetTime());
    EXPECT_TRUE(Near(Centre(*frame), 200, 200, 200, 0));
    EXPECT_EQ(5, stream->reads);
}

// 3 s of 320 x 180 at 30 fps with B-frames (x264's defaults), whose frame n carries the number 256 + n as 12 black or
// white blocks across the picture: frame 0 is told from a black picture.
std::string NumberedClip()
{
    return MediaFixtures::Generate("numbered-30fps-bframes.mp4",
        { "-f", "lavfi", "-i",
            "color=c=gray:s=320x180:r=30:d=3,format=yuv420p,"
            "geq=lum='if(mod(floor((N+256)/pow(2\\,floor(X*12/W)))\\,2)\\,235\\,16)':cb=128:cr=128",
            "-c:v", "libx264", "-pix_fmt", "yuv420p" });
}

// The source frame a composed BGRA picture of NumberedClip shows; -1 for a picture without a code.
int ShownFrame(IDataVideo& picture)
{
    if (picture.GetPixelFormat() != Conf::PIXEL_FORMAT_BGRA)
        return -1;
    const int width = static_cast<int>(picture.GetWidth());
    const uint8_t* row = picture.GetData(0) + static_cast<ptrdiff_t>(picture.GetHeight() / 2) * picture.GetLineSize(0);
    int number = 0;
    for (int bit = 0; bit < 12; ++bit) {
        const int green = row[4 * ((2 * bit + 1) * width / 24) + 1];
        if (green > 72 && green < 184)
            return -1;
        if (green >= 184)
            number |= 1 << bit;
    }
    return number < 256 ? -1 : number - 256;
}

// A decoded stream is handed out again where its last reader left it: the thumbnails read it before the preview gets
// it, and each composition built over it reads it through a filter chain of its own, which counts from 0 until first
// sought. The map's first read of a placement over such a chain still shows the frame at the map's time, and so do
// the reads after a seek back.
TEST(SmartMapVideo, APlacementOverAStreamAnEarlierReaderMovedShowsTheFrameAtTheMapsTime)
{
    using Reading = std::function<void(IStreamVideo&)>;
    const auto readFrom = [](avTime time, int frames, bool letGo) -> Reading {
        return [=](IStreamVideo& decoded) {
            Seek(decoded, time);
            for (int i = 0; i < frames; ++i)
                ASSERT_TRUE(decoded.Read());
            if (letGo)
                decoded.ReleaseInternalData();
        };
    };
    const struct
    {
        const char* earlier;
        Reading read;
        avTime at;
        int frame;
    } cases[] = {
        { "nobody", [](IStreamVideo&) {}, 0, 0 },
        { "a thumbnail at 0, its data let go", readFrom(0, 1, true), 0, 0 },
        { "a thumbnail at 0, its data let go", readFrom(0, 1, true), kSecond, 30 },
        { "a thumbnail at 2 s, its data let go", readFrom(2 * kSecond, 1, true), 0, 0 },
        { "the chain of an earlier composition, three frames read", readFrom(0, 3, false), 0, 0 },
        { "the chain of an earlier composition, three frames read", readFrom(0, 3, false), 100000, 3 },
    };
    SettingsResizer preview; // the preview's own size, as the clip's source chain makes it
    preview.resizeKind = SettingsResizer::KIND_SCALE;
    preview.resizeMethod = SettingsResizer::METHOD_LETTERBOX;
    preview.outputWidth = 240;
    preview.outputHeight = 135;
    for (const auto& probe : cases) {
        SCOPED_TRACE(std::string("read before by ") + probe.earlier + ", map at " + std::to_string(probe.at));
        const auto decoded = Filters().CreateVideoFilter(DecodedVideo(NumberedClip()), ImplNames::DEFAULT);
        probe.read(*decoded);
        const auto map = NewMap();
        map->SetOutputFrameRate(30, 1);
        const auto handle = Place(*map, Filters().CreateVideoFilter(decoded, preview, ImplNames::DEFAULT), 0);
        auto frame = FrameAt(*map, probe.at);
        ASSERT_TRUE(frame);
        EXPECT_EQ(probe.frame, ShownFrame(*frame));
        frame = map->Read();
        ASSERT_TRUE(frame);
        EXPECT_EQ(probe.frame + 1, ShownFrame(*frame)) << "the map reads on";
        frame = FrameAt(*map, 0);
        ASSERT_TRUE(frame);
        EXPECT_EQ(0, ShownFrame(*frame)) << "back at 0";
    }
}

TEST(SmartMapVideo, FramesOfTheMapAreItsOwnEvenWhereTheyShowAPlacedFrame)
{
    // A one-frame picture placed twice: the map stamps its own frames and never changes the placed one.
    const auto picture = DataVideoFF::Create(Conf::PIXEL_FORMAT_BGRA, 32, 32, 1, 1);
    picture->Fill(32, 0, 0, 0, ColorRGB { 10, 20, 30 });
    picture->SetTime(0);
    picture->SetLength(kSecond);
    const auto map = NewMap();
    const auto first = Place(*map, StreamOneFrameVideo::Create(picture), 0);
    const auto second = Place(*map, StreamOneFrameVideo::Create(picture), kSecond);
    std::vector<avTime> times;
    while (const auto frame = map->Read()) {
        times.push_back(frame->GetTime());
        EXPECT_NE(picture.get(), frame.get());
    }
    EXPECT_EQ((std::vector<avTime> { 0, kSecond }), times);
    EXPECT_EQ(0, picture->GetTime());
}

// The program hands a source's decoded stream, once a composition is done with it, to the next composition that asks
// for the source, and builds the clip's stream anew over it: a speed, a shrinking, a frame rate, a turn or a cut. The
// decoded stream stands where its last reader left it, usually at its end, and a filter made anew over it knows
// nothing of that. Read to its end by an earlier map, it is shown from its start in a new one, through each.
TEST(SmartMapVideo, AStreamReadToItsEndBeforeIsShownFromItsStartThroughAnythingBuiltAnewOverIt)
{
    using Build = std::function<boost::intrusive_ptr<IStreamVideo>(boost::intrusive_ptr<IStreamVideo>)>;
    const auto filtered = [](const Settings& settings) -> Build {
        return [&settings](boost::intrusive_ptr<IStreamVideo> stream) {
            return Filters().CreateVideoFilter(stream, settings, ImplNames::DEFAULT);
        };
    };
    SettingsFilterSpeedUp twiceAsFast;
    twiceAsFast.SetSpeedUp(2.0);
    SettingsResizer shrunk;
    shrunk.outputWidth = 80;
    shrunk.outputHeight = 44;
    shrunk.aspectNum = shrunk.aspectDen = 1;
    shrunk.resizeKind = SettingsResizer::KIND_SCALE;
    const SettingsFilterFrameRate rate(25, 1);
    const struct
    {
        const char* name;
        Build build;
        avTime duration;
    } cases[] = {
        { "as decoded", [](boost::intrusive_ptr<IStreamVideo> stream) { return stream; }, 6 * kSecond },
        { "twice as fast", filtered(twiceAsFast), 3 * kSecond },
        { "shrunk", filtered(shrunk), 6 * kSecond },
        { "at 25 frames a second", filtered(rate), 6 * kSecond },
        { "turned",
            [](boost::intrusive_ptr<IStreamVideo> stream) -> boost::intrusive_ptr<IStreamVideo> {
                SettingsEffectTranspose turn;
                turn.AddAngle90();
                const auto effect = Korrin::Core::CoreManager::Instance()->GetEffectFactory()->CreateVideoEffect(
                    SettingsEffectTranspose::CLASS_ID, ImplNames::DEFAULT);
                effect->Initialize(turn);
                const auto chain = Filters().CreateEffectChainVideo(stream, ImplNames::DEFAULT);
                chain->AddEffect(effect);
                return chain;
            },
            6 * kSecond },
        { "cut",
            [](boost::intrusive_ptr<IStreamVideo> stream) {
                return FilterTestSupport::Cut(stream, kSecond, 5 * kSecond);
            },
            4 * kSecond },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Decoded as the program decodes a moving picture: its frames' times normalised over the decoder.
        const auto decoded = Filters().CreateVideoFilter(Red(), ImplNames::DEFAULT);
        {
            const auto earlier = NewMap();
            const auto placed = Place(*earlier, c.build(decoded), 0);
            while (earlier->Read()) { }
        }
        const auto map = NewMap();
        map->SetOutputFrameRate(25, 1);
        const auto placed = Place(*map, c.build(decoded), 0);
        ASSERT_EQ(c.duration, map->GetDuration());
        int frames = 0;
        int red = 0;
        while (const auto frame = map->Read()) {
            ++frames;
            red += Near(Centre(*frame), 255, 0, 0) ? 1 : 0;
        }
        EXPECT_EQ(c.duration / 40000, frames);
        EXPECT_EQ(frames, red) << "every frame shows the clip";
    }
}

} // namespace
