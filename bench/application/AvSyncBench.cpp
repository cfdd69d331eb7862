// Picture against sound at the output of the whole program, as a viewer meets them: a movie that flashes a white frame
// and beeps for 50 ms at each second is played in the program's preview, on an Xvfb and a pulseaudio null sink of the
// benchmark's own, and one ffmpeg records the preview's picture (x11grab, 50 fps) and the sink's monitor with shared
// wall-clock times. Each flash is matched to its beep: av_offset_ms is the flash's time minus the beep's (positive when
// the picture trails the sound), with the recording's own delays taken off.
//
// The recording's delays are measured before the play, through the same recording: a window of the benchmark's own,
// over the preview, turns white at known moments (video_rig_ms: how late the grab shows it), and a beep is written to
// the sink through a stream of the benchmark's own, whose sound the server says is heard at a known moment
// (audio_rig_ms: how late the recording has it). The movie's own offset (its flash against its beep, as decoded) is
// taken off as well. With AV_SYNC_BENCH_DEBUG set, the benchmark's folder (the movie, the screenshot and the
// recording's readings) is kept and every event is printed.
//
// The conditions can be varied from the environment: AV_SYNC_BENCH_PROGRAM names another build of the program to play
// (e.g. the one `make run` builds), AV_SYNC_BENCH_GRAB_FPS the rate of the picture's grabs (100 unless set),
// AV_SYNC_BENCH_MOVIE_SIZE the movie's size (640x360 unless set) and AV_SYNC_BENCH_BUSY a number of threads that keep
// the processor busy while the movie plays.
#include "ProgramDesk.h"
#include "PulseNullSink.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <pulse/simple.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kSeconds = 25; // of the movie
constexpr double kEventAt = 0.48; // in each second of the movie: its flash frame (the 13th of 25) and its beep
constexpr int kCalibrations = 6; // window flashes and beeps of the recording's own
constexpr double kPi = 3.14159265358979323846;
constexpr int kBeepHz = 1000; // the movie's
constexpr int kSignalHz = 3000; // the recording's own
constexpr double kQuietDb = -20; // a beep's onset: a millisecond whose peak passes this after 200 ms below it

QString Setting(const char* variable, const QString& otherwise)
{
    return qEnvironmentVariableIsEmpty(variable) ? otherwise : qEnvironmentVariable(variable);
}

// Threads that spin from start to end, each as busy as the other processes of the machine.
class BusyThreads
{
public:
    explicit BusyThreads(int count)
    {
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) { }
            });
    }
    ~BusyThreads()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }

private:
    std::atomic<bool> m_stop { false };
    std::vector<std::thread> m_threads;
};

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The onsets of the flashes, of the movie's beeps (1 kHz) and of the recording's own (3 kHz) in a recording, in
// seconds of its timestamps.
struct Onsets
{
    std::vector<double> flashes;
    std::vector<double> beeps;
    std::vector<double> ownBeeps;
};

// Reads what ffmpeg's metadata filters printed: "frame:N pts:P pts_time:T" lines, each followed by "key=value".
std::vector<std::pair<double, double>> ReadPrinted(const QString& path)
{
    std::vector<std::pair<double, double>> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    double time = NAN;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // In µs (the filters set that time base): the times printed are rounded.
        const int at = line.indexOf(" pts:");
        if (at >= 0) {
            time = line.mid(at + 5).trimmed().split(' ').first().toDouble() / 1e6;
            continue;
        }
        const int equals = line.indexOf('=');
        if (equals > 0 && !std::isnan(time)) {
            const QByteArray value = line.mid(equals + 1).trimmed();
            values.emplace_back(time, value == "-inf" ? -200.0 : value.toDouble());
        }
    }
    return values;
}

// The onsets of the sound's peaks printed in `path`: a millisecond whose peak passes kQuietDb after 200 ms below it.
std::vector<double> SoundOnsets(const QString& path)
{
    std::vector<double> onsets;
    double quietSince = -1e18;
    bool loud = false;
    for (const auto& [time, value] : ReadPrinted(path)) {
        if (value > kQuietDb) {
            if (!loud && time - quietSince >= 0.2)
                onsets.push_back(time);
            loud = true;
        } else {
            if (loud)
                quietSince = time;
            loud = false;
        }
    }
    return onsets;
}

// The flashes (the picture's mean luma rising past midway between the movie's blue and white) and the beeps of the
// inputs given to ffmpeg (first a picture, then a sound), each pitch through its own band filter; `crop` is put
// before the picture's measure. ffmpeg runs to its end, `seconds` at most when positive.
Onsets Analyse(const QStringList& inputs, const QString& crop, const QString& folder, double seconds, QString* error)
{
    const QString luma = folder + "/luma.txt";
    const QString peaks = folder + "/peaks.txt";
    const QString signalPeaks = folder + "/signal-peaks.txt";
    for (const QString& file : { luma, peaks, signalPeaks })
        QFile::remove(file);
    QStringList arguments { "-nostdin", "-loglevel", "error", "-y" };
    for (const QString& input : inputs) {
        // Each input read for as long (an output's duration would count from the wall clock's 0 with -copyts).
        if (input == "-i" && seconds > 0)
            arguments << "-t" << QString::number(seconds);
        arguments << input;
    }
    const QString band = "bandpass=f=%1:t=q:w=4,bandpass=f=%1:t=q:w=4,asetnsamples=n=48:p=0,astats=metadata=1:reset=1,"
                         "asettb=AVTB,ametadata=print:key=lavfi.astats.Overall.Peak_level:file=%2";
    arguments << "-filter_complex"
              << QString("[0:v]%1format=gray,scale=16:16,signalstats,settb=AVTB,metadata=print:"
                         "key=lavfi.signalstats.YAVG:file=%2[v];"
                         "[1:a]aformat=sample_fmts=flt:channel_layouts=mono,asplit[movie][own];[movie]%3[a];[own]%4[s]")
                     .arg(crop, luma, band.arg(kBeepHz).arg(peaks), band.arg(kSignalHz).arg(signalPeaks))
              << "-map"
              << "[v]"
              << "-map"
              << "[a]"
              << "-map"
              << "[s]"
              << "-fps_mode"
              << "passthrough"
              << "-f"
              << "null"
              << "-";
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start("ffmpeg", arguments);
    ffmpeg.waitForFinished(seconds > 0 ? int(seconds * 1000) + 60000 : 300000);
    const QString said = QString::fromUtf8(ffmpeg.readAll());
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        *error = "ffmpeg: " + said.left(400);
    if (qEnvironmentVariableIsSet("AV_SYNC_BENCH_DEBUG"))
        std::fprintf(stderr, "ffmpeg %s: %s\n", arguments.join(' ').toUtf8().constData(), said.toUtf8().constData());

    Onsets onsets;
    bool bright = false;
    for (const auto& [time, value] : ReadPrinted(luma)) {
        if (!bright && value > 150)
            onsets.flashes.push_back(time);
        bright = value > 150;
    }
    onsets.beeps = SoundOnsets(peaks);
    onsets.ownBeeps = SoundOnsets(signalPeaks);
    return onsets;
}

// The event of `events` nearest to `at`, when within `within` seconds; NAN otherwise.
double Nearest(const std::vector<double>& events, double at, double within)
{
    double best = NAN;
    for (const double event : events)
        if (std::abs(event - at) <= within && (std::isnan(best) || std::abs(event - at) < std::abs(best - at)))
            best = event;
    return best;
}

// The preview's picture on a screenshot: the rows where the movie's blue is widest (the timeline's thumbnail of the
// clip is of the same blue, but narrower), and the columns it takes there.
QRect FindPicture(const QImage& shot)
{
    const auto blue = [&](int x, int y) {
        const QRgb pixel = shot.pixel(x, y);
        return std::abs(qRed(pixel) - 32) < 16 && std::abs(qGreen(pixel) - 80) < 16
            && std::abs(qBlue(pixel) - 160) < 16;
    };
    std::vector<int> widths(std::size_t(std::max(shot.height(), 0)), 0);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            widths[std::size_t(y)] += blue(x, y) ? 1 : 0;
    if (widths.empty())
        return QRect();
    const auto widest = std::max_element(widths.begin(), widths.end());
    int top = int(widest - widths.begin());
    int bottom = top;
    while (top > 0 && widths[std::size_t(top - 1)] * 10 >= *widest * 9)
        --top;
    while (bottom + 1 < shot.height() && widths[std::size_t(bottom + 1)] * 10 >= *widest * 9)
        ++bottom;
    QRect box;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (blue(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// A window of the benchmark's own over `area`, black, turned white for 100 ms at each of the moments it keeps.
class SignalWindow
{
public:
    explicit SignalWindow(const QRect& area)
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(m_display, DefaultScreen(m_display));
        m_window = XCreateWindow(m_display, DefaultRootWindow(m_display), area.x(), area.y(), unsigned(area.width()),
            unsigned(area.height()), 0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
            &attributes);
        XMapRaised(m_display, m_window);
        XSync(m_display, False);
    }
    ~SignalWindow()
    {
        if (!m_display)
            return;
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    bool valid() const { return m_display != nullptr; }

    // Turns white now; the moment the server has done it.
    double flash()
    {
        paint(WhitePixel(m_display, DefaultScreen(m_display)));
        const double at = wallSeconds();
        QThread::msleep(100);
        paint(BlackPixel(m_display, DefaultScreen(m_display)));
        return at;
    }

private:
    void paint(unsigned long pixel)
    {
        XSetWindowBackground(m_display, m_window, pixel);
        XClearWindow(m_display, m_window);
        XSync(m_display, False);
    }

    Display* m_display;
    Window m_window = 0;
};

// A stream of the benchmark's own to the sink, on a thread of its own from start() to stop(): silence, and a 50 ms beep
// of 3 kHz each second, each with the moment the server has it heard: the moment it is written plus the stream's
// latency then (the sound the server and its sink hold before it). It plays beside the program's sound, through the
// same sink: asking for a long latency, it leaves the sink's to the program's stream.
class SignalSound
{
public:
    SignalSound()
    {
        pa_sample_spec samples {};
        samples.format = PA_SAMPLE_S16LE;
        samples.rate = 48000;
        samples.channels = 1;
        pa_buffer_attr buffer {};
        buffer.maxlength = uint32_t(-1);
        buffer.tlength = 48000 * 2; // 1 s
        buffer.prebuf = uint32_t(-1);
        buffer.minreq = uint32_t(-1);
        buffer.fragsize = uint32_t(-1);
        m_stream = pa_simple_new(nullptr, "av-sync-bench", PA_STREAM_PLAYBACK, AudioTestSupport::PulseNullSink::kSink,
            "signal", &samples, nullptr, &buffer, nullptr);
    }
    ~SignalSound()
    {
        stop();
        if (m_stream)
            pa_simple_free(m_stream);
    }
    bool valid() const { return m_stream != nullptr; }

    void start()
    {
        m_thread = std::thread([this] {
            const std::vector<int16_t> quiet(480, 0);
            std::vector<int16_t> tone(2400);
            for (std::size_t i = 0; i < tone.size(); ++i)
                tone[i] = int16_t(16000 * std::sin(2 * kPi * kSignalHz * double(i) / 48000));
            for (int chunk = 0; !m_stop; ++chunk) {
                if (chunk % 100 == 50) {
                    int error = 0;
                    const pa_usec_t latency = pa_simple_get_latency(m_stream, &error);
                    heard.push_back(wallSeconds() + double(latency) / 1e6);
                    pa_simple_write(m_stream, tone.data(), tone.size() * 2, nullptr);
                    chunk += 4;
                } else {
                    pa_simple_write(m_stream, quiet.data(), quiet.size() * 2, nullptr);
                }
            }
        });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    std::vector<double> heard; // the thread's until stop()

private:
    pa_simple* m_stream = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
};

void AvOffset(benchmark::State& state)
{
    static AudioTestSupport::PulseNullSink server; // the program and the recording reach it through PULSE_SERVER
    if (!server.running()) {
        state.SkipWithError(("no pulseaudio null sink: " + server.why()).c_str());
        return;
    }
    ProgramDesk desk(
        "AV_SYNC_BENCH_DEBUG", "splicerly-av-sync-bench-" + QByteArray::number(QCoreApplication::applicationPid()));
    desk.withSound = true;
    desk.binary = Setting("AV_SYNC_BENCH_PROGRAM", desk.binary);
    const bool debug = qEnvironmentVariableIsSet("AV_SYNC_BENCH_DEBUG");
    const QString folder = QFileInfo(desk.path("work/x")).absolutePath();
    const QString movie = desk.path("media/flash-beep.mp4");
    QProcess::execute("ffmpeg",
        { "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
            QString("color=c=0x2050a0:s=%2:r=25:d=%1,drawbox=color=white:t=fill:enable='eq(mod(n\\,25)\\,12)'")
                .arg(kSeconds)
                .arg(Setting("AV_SYNC_BENCH_MOVIE_SIZE", "640x360")),
            "-f", "lavfi", "-i",
            QString("aevalsrc='0.5*sin(2*PI*%1*t)*lt(abs(mod(t\\,1)-%2)\\,0.025)':s=48000:d=%3")
                .arg(kBeepHz)
                .arg(kEventAt + 0.025)
                .arg(kSeconds),
            "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
            movie });
    // The movie's own offset, as decoded.
    QString error;
    const Onsets source = Analyse({ "-i", movie, "-i", movie }, QString(), folder, 0, &error);
    std::vector<double> sourceOffsets;
    for (const double flash : source.flashes) {
        const double beep = Nearest(source.beeps, flash, 0.4);
        if (!std::isnan(beep))
            sourceOffsets.push_back(flash - beep);
    }
    if (sourceOffsets.size() < kSeconds - 1) {
        state.SkipWithError(("the movie's flashes and beeps were not found " + error).toStdString().c_str());
        return;
    }
    const double sourceOffset = median(sourceOffsets);

    for (auto _ : state) {
        QProcess program;
        desk.startProgram(program, { "input_file", movie }, { { "dontShowNewProjectDialog", true } });
        const QString window = WaitForWindowNamed(program, "^Splicerly - ", 120000);
        if (window.isEmpty()) {
            state.SkipWithError("the main window did not show");
            break;
        }
        RunTool("xdotool", { "windowsize", window, "1280", "900" });
        RunTool("xdotool", { "windowmove", window, "0", "0" });
        // The movie's first picture in the preview (the timeline's thumbnail of the clip, of the same blue, may come
        // first: it is narrower).
        QRect picture;
        const QString shot = folder + "/shot.png";
        for (int attempt = 0; attempt < 120 && picture.width() < 200; ++attempt) {
            QThread::msleep(500);
            QProcess::execute("ffmpeg",
                { "-nostdin", "-loglevel", "error", "-y", "-f", "x11grab", "-i", qEnvironmentVariable("DISPLAY"),
                    "-frames:v", "1", shot });
            picture = FindPicture(QImage(shot));
        }
        if (picture.width() < 200) {
            program.kill();
            program.waitForFinished(30000);
            state.SkipWithError("the preview did not show the movie");
            break;
        }
        const QRect grabbed = picture.adjusted(4, 4, -4, -4) & QRect(0, 0, 1600, 1000);
        const QRect area(grabbed.x(), grabbed.y(), grabbed.width() / 2 * 2, grabbed.height() / 2 * 2);

        // One recording: the window's flashes, then the play; the recording's own beeps all along.
        const double recording = 3 + kCalibrations + kSeconds + 3;
        std::vector<double> windowFlashes;
        double playAt = 0;
        Onsets recorded;
        QString recordError;
        // The recording's share of the sink: a monitor read in short fragments keeps the sink's own latency short.
        const QString fragment = QString::number(state.range(0) > 0 ? state.range(0) * 48 * 4 : -1);
        QThread* recorder = QThread::create([&] {
            recorded = Analyse({ "-thread_queue_size", "4096", "-f", "x11grab", "-draw_mouse", "0", "-framerate",
                                   Setting("AV_SYNC_BENCH_GRAB_FPS", "100"), "-video_size",
                                   QString("%1x%2").arg(area.width()).arg(area.height()), "-i",
                                   QString("%1+%2,%3").arg(qEnvironmentVariable("DISPLAY")).arg(area.x()).arg(area.y()),
                                   "-thread_queue_size", "4096", "-f", "pulse", "-fragment_size", fragment, "-i",
                                   AudioTestSupport::PulseNullSink::kMonitor, "-copyts" },
                QString(), folder, recording, &recordError);
        });
        // The recording's own delays are measured under the same load as the play.
        auto busy = std::make_unique<BusyThreads>(Setting("AV_SYNC_BENCH_BUSY", "0").toInt());
        recorder->start();
        SignalSound sound;
        if (sound.valid())
            sound.start();
        QThread::msleep(2000);
        {
            SignalWindow signal(area);
            for (int i = 0; i < kCalibrations && signal.valid(); ++i) {
                windowFlashes.push_back(signal.flash());
                QThread::msleep(650 + 37 * i); // a phase of its own against the grabs each time
            }
        }
        QThread::msleep(300);
        playAt = wallSeconds();
        RunTool("xdotool", { "windowfocus", "--sync", window });
        RunTool("xdotool", { "key", "--clearmodifiers", "space" });
        recorder->wait();
        busy.reset();
        delete recorder;
        sound.stop();
        program.kill();
        program.waitForFinished(30000);
        if (!sound.valid() || windowFlashes.empty())
            recordError += "the recording's own window or sound could not be made";
        if (!recordError.isEmpty()) {
            state.SkipWithError(recordError.toStdString().c_str());
            break;
        }

        std::vector<double> videoRig, audioRig, audioRigPlaying;
        for (const double at : windowFlashes) {
            const double seen = Nearest(recorded.flashes, at + 0.03, 0.1);
            if (!std::isnan(seen))
                videoRig.push_back(seen - at);
        }
        for (const double at : sound.heard) {
            const double recordedAt = Nearest(recorded.ownBeeps, at, 0.3);
            if (std::isnan(recordedAt))
                continue;
            audioRig.push_back(recordedAt - at);
            if (at > playAt + 1)
                audioRigPlaying.push_back(recordedAt - at);
            if (debug)
                std::fprintf(stderr, "own beep heard at %+.3f s of the play, recorded %+.1f ms from there\n",
                    at - playAt, (recordedAt - at) * 1000);
        }
        if (debug) {
            for (const double flash : recorded.flashes)
                std::fprintf(stderr, "flash at %+.3f s of the play\n", flash - playAt);
            for (const double beep : recorded.beeps)
                std::fprintf(stderr, "beep at %+.3f s of the play\n", beep - playAt);
        }
        std::vector<double> raw; // flash minus beep, as recorded
        std::vector<double> times;
        for (const double flash : recorded.flashes) {
            if (flash < playAt)
                continue;
            const double beep = Nearest(recorded.beeps, flash, 0.45);
            if (std::isnan(beep))
                continue;
            raw.push_back(flash - beep);
            times.push_back(flash);
            if (debug)
                std::fprintf(
                    stderr, "flash %.3f beep %.3f: %+.1f ms\n", flash - playAt, beep - playAt, (flash - beep) * 1000);
        }
        if (videoRig.size() < kCalibrations / 2 || audioRigPlaying.size() < kSeconds / 2 || raw.size() < kSeconds / 2) {
            state.SkipWithError(QString("too few events: %1 window flashes, %2 beeps of the recording, %3 pairs")
                                    .arg(videoRig.size())
                                    .arg(audioRigPlaying.size())
                                    .arg(raw.size())
                                    .toStdString()
                                    .c_str());
            break;
        }
        // The sink's latency differs with the streams it plays: the sound's delay is the one measured during the play.
        const double rig = median(videoRig) - median(audioRigPlaying);
        std::vector<double> offsets, first, last;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            offsets.push_back((raw[i] - rig - sourceOffset) * 1000);
            if (times[i] - times.front() < 10)
                first.push_back(offsets.back());
            if (times.back() - times[i] < 10)
                last.push_back(offsets.back());
        }
        const auto [low, high] = std::minmax_element(offsets.begin(), offsets.end());
        const auto [videoLow, videoHigh] = std::minmax_element(videoRig.begin(), videoRig.end());
        const auto [audioLow, audioHigh] = std::minmax_element(audioRigPlaying.begin(), audioRigPlaying.end());
        state.counters["av_offset_ms"] = median(offsets);
        state.counters["av_offset_min_ms"] = *low;
        state.counters["av_offset_max_ms"] = *high;
        state.counters["first_10s_ms"] = median(first);
        state.counters["last_10s_ms"] = median(last);
        state.counters["recorded_ms"] = median(raw) * 1000;
        state.counters["video_rig_ms"] = median(videoRig) * 1000;
        state.counters["audio_rig_ms"] = median(audioRigPlaying) * 1000;
        state.counters["audio_rig_still_ms"] = median(audioRig) * 1000;
        state.counters["source_ms"] = sourceOffset * 1000;
        state.counters["pairs"] = double(raw.size());
        const QString summary = QString(
            "av_offset_ms %1 (%2 .. %3, first 10 s %4, last 10 s %5; %6 pairs); recorded flash - beep %7 ms; "
            "video rig %8 ms (%9 .. %10), audio rig %11 ms (%12 .. %13; %15 ms over the whole recording); movie's "
            "own %14 ms")
                                    .arg(median(offsets), 0, 'f', 1)
                                    .arg(*low, 0, 'f', 1)
                                    .arg(*high, 0, 'f', 1)
                                    .arg(median(first), 0, 'f', 1)
                                    .arg(median(last), 0, 'f', 1)
                                    .arg(raw.size())
                                    .arg(median(raw) * 1000, 0, 'f', 1)
                                    .arg(median(videoRig) * 1000, 0, 'f', 1)
                                    .arg(*videoLow * 1000, 0, 'f', 1)
                                    .arg(*videoHigh * 1000, 0, 'f', 1)
                                    .arg(median(audioRig) * 1000, 0, 'f', 1)
                                    .arg(*audioLow * 1000, 0, 'f', 1)
                                    .arg(*audioHigh * 1000, 0, 'f', 1)
                                    .arg(sourceOffset * 1000, 0, 'f', 1)
                                    .arg(median(audioRig) * 1000, 0, 'f', 1);
        std::fprintf(stderr, "%s\n", summary.toUtf8().constData());
        state.SetLabel("target: |av_offset_ms| < 40");
    }
}
// The argument: the fragments in which the recording reads the sink's monitor, in ms; 0 leaves them to the server.
BENCHMARK(AvOffset)->ArgName("monitor_fragment_ms")->Arg(0)->Arg(10)->Arg(200)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    RunBenchmarksOnTheDesk(argc, argv);
    return 0;
}
