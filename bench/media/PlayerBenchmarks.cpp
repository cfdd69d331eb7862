// Real-time preview: 20 s of 1080p25 H.264 with AAC sound, flashing and beeping at each second, played by the player
// core into the video window on the offscreen platform, once with the null audio device and once through Qt
// Multimedia into a pulseaudio null sink of our own. Each run reports the frames it dropped (should be 0) and, at
// every frame shown, the frame's time minus the audio clock (|drift| should stay under 40 ms). A second benchmark
// times one paint of a 1080p frame in a 1920 x 1080 window (should stay under 8 ms) and in a 960 x 540 one.
#include "GeneratedMedia.h"
#include "OffscreenApplication.h"
#include "PulseNullSink.h"

#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/Conf/Codes.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Player/AudioOutputDevice.h"
#include "Korrin/Player/PlayerCoreImpl.h"
#include "Korrin/Player/VideoPlaybackOpenglWindow.h"
#include "Korrin/Proc/ICodecFactory.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/RefCountedObject.h"
#include "Korrin/Util/SteadyTime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintDeviceWindow>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

using namespace Korrin;

namespace {

QApplication& application()
{
    QApplication& app = TestSupport::offscreenApplication();
    if (!Core::CoreManager::Instance()->IsInitialized())
        Core::CoreManager::Instance()->Initialize({}, Core::Property());
    return app;
}

// 20 s of 1080p25: black with a white frame at each second, and a 1 kHz beep of 100 ms at each second.
const QString& FlashAndBeep()
{
    static const QString path = GeneratedMedia::Generate("flash-beep-1080p.mp4",
        { "-f", "lavfi", "-i",
            "color=c=black:s=1920x1080:r=25:d=20,drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:"
            "enable='lt(mod(t\\,1)\\,0.04)'",
            "-f", "lavfi", "-i", "aevalsrc='if(lt(mod(t\\,1)\\,0.1)\\,0.5*sin(2*PI*1000*t)\\,0)':s=48000:d=20", "-c:v",
            "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest" });
    return path;
}

boost::intrusive_ptr<Proc::IStreamRaw> Track(const QString& path, int type)
{
    const auto source = ClientAPI::OpenSource(path.toStdString());
    for (int i = 0; i < source->GetStreamCount(); ++i)
        if (source->GetStream(i)->GetMediaType() == type)
            return source->GetStream(i);
    throw std::runtime_error("no track");
}

// Forwards to the window and measures each frame against the sound's clock.
class MeasuringRenderer : public RefCountedObject<Player::IVideoRenderer>
{
public:
    MeasuringRenderer(
        boost::intrusive_ptr<Player::IVideoRenderer> window, boost::intrusive_ptr<Player::IAudioRenderer> audio)
        : m_window(std::move(window))
        , m_audio(std::move(audio))
    { }

    void DisplayImage(boost::intrusive_ptr<Proc::IDataVideo> frame) override
    {
        if (frame) {
            const long long drift = frame->GetTime() - m_audio->GetCurrentPosition();
            const long long index = (frame->GetTime() + 20000) / 40000;
            const std::lock_guard<std::mutex> lock(mutex);
            if (last >= 0 && index > last + 1)
                dropped += index - last - 1;
            if (last < 0 || index > last) {
                drifts.push_back(drift);
                last = index;
            }
        }
        m_window->DisplayImage(std::move(frame));
    }
    void DisplayOverlayImage(boost::intrusive_ptr<Proc::IDataVideo> frame, AlignmentFlag alignment) override
    {
        m_window->DisplayOverlayImage(std::move(frame), alignment);
    }
    void PrepareForRender(unsigned int width, unsigned int height) override
    {
        m_window->PrepareForRender(width, height);
    }

    std::mutex mutex;
    std::vector<long long> drifts;
    long long dropped = 0;
    long long last = -1;

private:
    const boost::intrusive_ptr<Player::IVideoRenderer> m_window;
    const boost::intrusive_ptr<Player::IAudioRenderer> m_audio;
};

class EndWatch : public Player::IPlayerEventObserver
{
public:
    long AddRef() const override { return 1; }
    long GetRefCount() const override { return 1; }
    long Release() const override { return 1; }
    void HandlePosChange(long long) override { }
    void HandleStatusChange(Player::IPlayerControl::Statuses status) override
    {
        if (status == Player::IPlayerControl::EndReached)
            ended = true;
    }
    std::atomic<bool> ended { false };
};

void PlayTwentySeconds(benchmark::State& state, bool nullSink)
{
    application();
    // Stopped when the program ends; started before Qt looks for audio devices.
    static std::unique_ptr<AudioTestSupport::PulseNullSink> server;
    if (nullSink) {
        if (!server)
            server = std::make_unique<AudioTestSupport::PulseNullSink>();
        if (!server->running()) {
            state.SkipWithError(("no pulseaudio null sink: " + server->why()).c_str());
            return;
        }
        unsetenv("SPLICERLY_AUDIO_OUTPUT");
    } else {
        setenv("SPLICERLY_AUDIO_OUTPUT", "null", 1);
    }
    const QString& file = FlashAndBeep();
    for (auto _ : state) {
        QWidget frame;
        frame.resize(960, 540);
        const boost::intrusive_ptr<Player::VideoPlaybackOpenglWindow> window
            = new Player::VideoPlaybackOpenglWindow(&frame);
        QWidget* container = QWidget::createWindowContainer(window->window(), &frame);
        container->setGeometry(0, 0, 960, 540);
        frame.show();

        const auto device = Player::CreateAudioOutputDevice();
        const boost::intrusive_ptr<MeasuringRenderer> measuring = new MeasuringRenderer(window, device->GetRenderer());
        auto factory = Core::CoreManager::Instance()->GetCodecFactory();
        const auto video
            = factory->CreateVideoDecoder(Track(file, Proc::IStreamRaw::MEDIA_VIDEO), Proc::ImplNames::DEFAULT);
        const auto converter = Core::CoreManager::Instance()->GetFilterFactory()->CreateAudioFilter(
            factory->CreateAudioDecoder(Track(file, Proc::IStreamRaw::MEDIA_AUDIO), Proc::ImplNames::DEFAULT),
            Proc::ImplNames::DEFAULT);
        Conf::SampleInfo output;
        output.Init(Conf::SampleFormats(1), 48000, Conf::ChannelLayout(2));
        converter->SetSampleInfo(output);

        EndWatch watch;
        boost::intrusive_ptr<Player::PlayerCoreImpl> core = new Player::PlayerCoreImpl();
        core->SetVideoRenderer(measuring);
        core->SetAudioRenderer(device->GetRenderer());
        core->GetEventSender()->RegisterObserver(&watch);
        core->SetStreamsSync(video, converter);
        core->SetBufferSize(10);
        core->SetPositionSync(0);
        QElapsedTimer timer;
        timer.start();
        core->StartSync();
        QTimer look; // the GUI thread sleeps between events and looks for the end every 5 ms
        look.start(5);
        while (!watch.ended && timer.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        core->GetEventSender()->UnregisterObserver(&watch);
        core.reset();
        state.SetIterationTime(timer.elapsed() / 1000.0);

        const std::lock_guard<std::mutex> lock(measuring->mutex);
        long long worst = 0;
        double sum = 0;
        for (const long long drift : measuring->drifts) {
            worst = std::max(worst, std::llabs(drift));
            sum += double(drift);
        }
        state.counters["frames_shown"] = double(measuring->drifts.size());
        state.counters["dropped_frames"] = double(measuring->dropped);
        state.counters["max_abs_drift_ms"] = worst / 1000.0;
        state.counters["mean_drift_ms"] = measuring->drifts.empty() ? 0 : sum / double(measuring->drifts.size()) / 1000;
        state.counters["ended"] = watch.ended ? 1 : 0;
    }
}
BENCHMARK_CAPTURE(PlayTwentySeconds, NullDevice, false)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(PlayTwentySeconds, PulseNullSink, true)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A 1080p BGRA frame (what the composition hands the player) handed to the window and painted, in a window of the
// frame's size and in the preview's usual half size. Four frames take turns, so that the memory read is not warm
// from the previous paint, as in playing. gui_ms is the paint's share, the time the GUI thread spends.
void Paint1080p(benchmark::State& state)
{
    application();
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QWidget frame;
    frame.resize(size);
    const boost::intrusive_ptr<Player::VideoPlaybackOpenglWindow> window
        = new Player::VideoPlaybackOpenglWindow(&frame);
    QWidget* container = QWidget::createWindowContainer(window->window(), &frame);
    container->setGeometry(QRect(QPoint(0, 0), size));
    frame.show();
    QApplication::processEvents();
    std::vector<boost::intrusive_ptr<Proc::IDataVideo>> pictures;
    for (int i = 0; i < 4; ++i) {
        pictures.push_back(Proc::DataVideoFF::Create(Conf::PIXEL_FORMAT_BGRA, 1920, 1080, 1, 1));
        pictures.back()->Fill(1080, 0, 0, 0, Proc::ColorRGB { uint8_t(40 * i), 80, 120 });
    }
    auto* paintable = static_cast<QPaintDeviceWindow*>(window->window());
    QEvent first(QEvent::UpdateRequest); // the window learns its size
    QCoreApplication::sendEvent(paintable, &first);
    std::size_t turn = 0;
    double gui = 0;
    for (auto _ : state) {
        window->DisplayImage(pictures[turn++ % pictures.size()]);
        QElapsedTimer painting;
        painting.start();
        paintable->update();
        QEvent request(QEvent::UpdateRequest); // paints and flushes at once
        QCoreApplication::sendEvent(paintable, &request);
        gui += painting.nsecsElapsed() / 1e6;
    }
    state.counters["gui_ms"] = gui / double(state.iterations());
}
BENCHMARK(Paint1080p)->Args({ 1920, 1080 })->Args({ 960, 540 })->Unit(benchmark::kMillisecond);

} // namespace
