// A composition of many clips read from end to end, as an export or a preview reads one: the clips the reading has
// passed let go of their pictures (a second behind) and their streams of what they hold (ten seconds behind, or a
// second behind on a map read forward only, as an export's is), so that what the reading holds does not grow with the
// clips it has read. A clip read again after that shows its frames from its start, as a second export of the same
// composition does.
#include "CompositionTestSupport.h"

#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/ISmartMap.h"
#include "Korrin/Proc/SettingsResizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
}

using namespace Korrin;
using namespace Korrin::Proc;
using namespace CompositionTestSupport;

namespace {

constexpr avTime kPassedFrame = 40000; // 25 fps

// A BGRA clip of one grey at 25 fps that counts its frames still alive (held anywhere) and its releases.
class CountedVideo final : public SeekableStream<IStreamVideo>
{
public:
    CountedVideo(avTime duration, uint8_t grey)
        : m_duration(duration)
        , m_grey(grey)
    { }

    avTime GetDuration() const override { return m_duration; }
    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }
    Core::Statistic GetStatistic() const override { return Core::Statistic(); }
    void ReleaseInternalData() override { ++releases; }
    boost::intrusive_ptr<Conf::IFormatCodecVideo> GetFormatCodec() const override
    {
        const auto format = Conf::IFormatCodecVideo::Create();
        format->InitByFrameAspect(kWidth, kHeight, 1, 1);
        return format;
    }

    boost::intrusive_ptr<IDataVideo> Read() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (m_position >= m_duration)
            return nullptr;
        const avTime time = m_position / kPassedFrame * kPassedFrame;
        FramePtr frame(av_frame_alloc());
        frame->format = AV_PIX_FMT_BGRA;
        frame->width = kWidth;
        frame->height = kHeight;
        const int size = av_image_get_buffer_size(AV_PIX_FMT_BGRA, kWidth, kHeight, 1);
        frame->buf[0] = av_buffer_create(
            static_cast<uint8_t*>(av_malloc(static_cast<size_t>(size))), size, &CountedVideo::FrameGone, &alive, 0);
        av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, AV_PIX_FMT_BGRA, kWidth, kHeight, 1);
        ++alive;
        const boost::intrusive_ptr<IDataVideo> data = DataFF::AdoptVideo(std::move(frame));
        data->Fill(kHeight, 0, 0, 0, ColorRGB { m_grey, m_grey, m_grey });
        data->SetTime(time);
        data->SetLength(std::min(kPassedFrame, m_duration - time));
        m_position = time + data->GetLength();
        return data;
    }

    static constexpr int kWidth = 64;
    static constexpr int kHeight = 36;
    std::atomic<int> alive { 0 }; // frames handed out whose pictures are still held
    std::atomic<int> releases { 0 };

private:
    static void FrameGone(void* counter, uint8_t* data)
    {
        --*static_cast<std::atomic<int>*>(counter);
        av_free(data);
    }

    bool SeekTo(avTime target) override { return target < m_duration; }

    const avTime m_duration;
    const uint8_t m_grey;
};

// Fourteen one-second clips end to end, each of its own grey, composed at twice their size as an export to the
// project's size fits them (the map keeps a fitted picture of each clip it shows).
struct ClipsEndToEnd
{
    static constexpr int kClips = 14;

    explicit ClipsEndToEnd(bool forwardOnly = false)
    {
        map->SetReadForwardOnly(forwardOnly);
        SettingsResizer output;
        output.resizeKind = SettingsResizer::KIND_SCALE;
        output.resizeMethod = SettingsResizer::METHOD_LETTERBOX;
        output.outputWidth = 2 * CountedVideo::kWidth;
        output.outputHeight = 2 * CountedVideo::kHeight;
        output.aspectNum = 1;
        output.aspectDen = 1;
        map->SetOutputSettings(output);
        for (int n = 0; n < kClips; ++n) {
            clips.emplace_back(new CountedVideo(kSecond, static_cast<uint8_t>(20 + 15 * n)));
            handles.push_back(map->AddStream(clips.back()));
            handles.back()->SetPosition(n * kSecond);
        }
    }

    // The clips whose frames are held now.
    int Holding() const
    {
        int holding = 0;
        for (const auto& clip : clips)
            holding += clip->alive > 0 ? 1 : 0;
        return holding;
    }

    const boost::intrusive_ptr<ISmartMapVideo> map = NewMap();
    std::vector<boost::intrusive_ptr<CountedVideo>> clips;
    std::vector<boost::intrusive_ptr<IMappedStreamVideo>> handles;
};

// How far behind the reading a passed clip keeps its pictures and its stream what it holds: a preview stopped past a
// cut has the frame on show, and going back a few seconds finds the clips there open; an export, which never goes
// back, lets both go once it has passed the clip.
struct Keeping
{
    bool forwardOnly;
    avTime picturesKeptBehind; // a clip the reading is further behind than this holds none
    avTime streamKeptBehind;
    int mostHolding; // clips holding frames at once
};
// The preview's: the clip read, the one before it (within a second) and the two that start within the next second and
// a half. Read forward only: a clip goes once the reading is at its end, where it reads it no more.
const Keeping kKeepings[] = { { false, kSecond, 10 * kSecond, 4 }, { true, -1, -1, 3 } };

TEST(PassedPlacements, TheClipsTheReadingPassedHoldNoPictureAndTheirStreamsLetGo)
{
    for (const Keeping& keeping : kKeepings) {
        SCOPED_TRACE(keeping.forwardOnly ? "read forward only" : "read as a preview");
        ClipsEndToEnd project(keeping.forwardOnly);
        int mostHolding = 0;
        avTime last = -kPassedFrame;
        while (const auto frame = project.map->Read()) {
            EXPECT_EQ(last + kPassedFrame, frame->GetTime());
            last = frame->GetTime();
            const int shown = static_cast<int>(last / kSecond);
            EXPECT_EQ(20 + 15 * shown, Centre(*frame).r) << "at " << last;
            mostHolding = std::max(mostHolding, project.Holding());
            for (int n = 0; n < ClipsEndToEnd::kClips; ++n) {
                const avTime behind = last - (n + 1) * kSecond;
                const CountedVideo& clip = *project.clips[static_cast<std::size_t>(n)];
                if (behind > keeping.picturesKeptBehind)
                    EXPECT_EQ(0, clip.alive) << "frames held of clip " << n << ", passed " << behind << " us before";
                EXPECT_EQ(behind > keeping.streamKeptBehind ? 1 : 0, clip.releases)
                    << "releases of clip " << n << ", passed " << behind << " us before";
            }
        }
        ASSERT_EQ(ClipsEndToEnd::kClips * kSecond - kPassedFrame, last);
        EXPECT_LE(mostHolding, keeping.mostHolding) << "clips holding frames at once while the composition was read";
    }
}

TEST(PassedPlacements, AClipReadAgainAfterItLetGoShowsItsFramesFromItsStart)
{
    for (const Keeping& keeping : kKeepings) {
        SCOPED_TRACE(keeping.forwardOnly ? "read forward only" : "read as a preview");
        ClipsEndToEnd project(keeping.forwardOnly);
        const auto greys = [&] {
            std::vector<std::pair<avTime, int>> frames;
            DecoderTestSupport::Seek(*project.map, 0);
            while (const auto frame = project.map->Read())
                frames.emplace_back(frame->GetTime(), Centre(*frame).r);
            return frames;
        };
        const std::vector<std::pair<avTime, int>> first = greys();
        ASSERT_EQ(static_cast<std::size_t>(ClipsEndToEnd::kClips * 25), first.size());
        EXPECT_EQ(first, greys()) << "the second reading of the whole composition";
        // A seek back from the end into a clip that let go of its pictures, and into one whose stream let go as well.
        for (const avTime at : { 10 * kSecond + 5 * kPassedFrame, 2 * kSecond + 7 * kPassedFrame }) {
            DecoderTestSupport::Seek(*project.map, ClipsEndToEnd::kClips * kSecond - kPassedFrame);
            ASSERT_TRUE(project.map->Read());
            const auto frame = FrameAt(*project.map, at);
            ASSERT_TRUE(frame);
            EXPECT_EQ(at, frame->GetTime());
            EXPECT_EQ(20 + 15 * static_cast<int>(at / kSecond), Centre(*frame).r) << "at " << at;
        }
    }
}

// The sound of clips end to end: each clip's stream lets go of what it holds once the reading is ten seconds past
// it (a second, read forward only), and the composition read again sounds as it did.
TEST(PassedPlacements, TheSoundOfPassedClipsLetsGoAndSoundsTheSameReadAgain)
{
    class Counted final : public RefCountedObject<IStreamAudio>
    {
    public:
        explicit Counted(boost::intrusive_ptr<IStreamAudio> input)
            : m_input(std::move(input))
        { }
        void Initialize(const Core::Property& settings) override { m_input->Initialize(settings); }
        Core::Property GetSettings() const override { return m_input->GetSettings(); }
        avTime GetDuration() const override { return m_input->GetDuration(); }
        avTime GetPosition() override { return m_input->GetPosition(); }
        boost::intrusive_ptr<IData> ReadStream() override { return Read(); }
        void RequestSeek(avTime time, boost::intrusive_ptr<IStream> reference) override
        {
            m_input->RequestSeek(time, reference);
        }
        void DoSeek() override { m_input->DoSeek(); }
        bool GetSeekResult() override { return m_input->GetSeekResult(); }
        Core::Statistic GetStatistic() const override { return m_input->GetStatistic(); }
        void Terminate() override { m_input->Terminate(); }
        bool IsTerminated() const override { return m_input->IsTerminated(); }
        void ReleaseInternalData() override
        {
            ++releases;
            m_input->ReleaseInternalData();
        }
        boost::intrusive_ptr<IDataAudio> Read() override { return m_input->Read(); }
        boost::intrusive_ptr<Conf::IFormatCodecAudio> GetFormatCodec() const override
        {
            return m_input->GetFormatCodec();
        }

        std::atomic<int> releases { 0 };

    private:
        const boost::intrusive_ptr<IStreamAudio> m_input;
    };

    constexpr int kClips = 13;
    const std::string tone = ToneClip(440, 2);
    for (const Keeping& keeping : kKeepings) {
        SCOPED_TRACE(keeping.forwardOnly ? "read forward only" : "read as a preview");
        const auto map = Core::CoreManager::Instance()->GetFilterFactory()->CreateSmartMapAudio(ImplNames::DEFAULT);
        map->SetReadForwardOnly(keeping.forwardOnly);
        std::vector<boost::intrusive_ptr<Counted>> clips;
        std::vector<boost::intrusive_ptr<IMappedStreamAudio>> handles;
        for (int n = 0; n < kClips; ++n) {
            // Every other clip is the tone's second second.
            clips.emplace_back(
                new Counted(FilterTestSupport::Cut(DecodedAudio(tone), (n % 2) * kSecond, (n % 2 + 1) * kSecond)));
            handles.push_back(map->AddStream(clips.back()));
            handles.back()->SetPosition(n * kSecond);
        }
        const std::vector<int> first = SamplesFrom(*map, 0, kClips * 48000);
        ASSERT_EQ(static_cast<std::size_t>(kClips * 48000), first.size());
        // The last chunk read starts 100 ms before the end.
        const avTime last = kClips * kSecond - kSecond / 10;
        for (int n = 0; n < kClips; ++n)
            EXPECT_EQ(last - (n + 1) * kSecond > keeping.streamKeptBehind ? 1 : 0,
                clips[static_cast<std::size_t>(n)]->releases)
                << "clip " << n;
        EXPECT_EQ(first, SamplesFrom(*map, 0, kClips * 48000)) << "the second reading of the whole composition";
    }
}

} // namespace
