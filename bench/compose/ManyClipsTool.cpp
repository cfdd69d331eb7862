// A project of many clips as the program makes it: one file added through the timeline controller again and again,
// each clip after the last, opened and decoded by the media controller. Then a consumer asks for the composed picture
// stream, as the player does, and reads the picture at position 0. Prints the milliseconds from the request to that
// picture, the resident memory then (MB), the process's threads then, and the peak resident memory. With
// MANY_CLIPS_EXIT_NOW set it ends right after that line, so that a heap profiler lists what was live at that moment.
// Usage: many_clips_tool <file> <clips>
#include "CompositionWorld.h"
#include "ProgramControllers.h"

#include "Timeline/Requests.h"

#include "Korrin/Core/CoreManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <glog/logging.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A field of /proc/self/status ("VmRSS:", "VmHWM:", "Threads:"), in its own unit.
long long statusField(const QByteArray& name)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: many_clips_tool <file> <clips>\n");
        return 2;
    }
    QApplication application(argc, argv);
    google::InitGoogleLogging(argv[0]);
    FLAGS_minloglevel = google::GLOG_ERROR;
    Korrin::Core::CoreManager::Instance()->Initialize({}, Korrin::Core::Property());
    const Types::String path(QString::fromLocal8Bit(argv[1]));
    const std::size_t clips = QString(argv[2]).toULongLong();
    int result = 1;
    {
        ProgramControllers project;
        auto* made = new Timeline::Object();
        made->width = 1280;
        made->height = 720;
        Timeline::Object* timeline = project.editor.addTimeline(made);
        QElapsedTimer loading;
        loading.start();
        // Each file brings a video and a sound clip.
        for (std::size_t n = 1; n <= clips; ++n) {
            project.editor.send(Timeline::FileAddRequest(timeline, &path, n == 1 ? 0 : -1));
            if (!CompositionTest::runUntil([&] { return timeline->clips.size() >= 2 * n; }, 60000)) {
                std::fprintf(stderr, "clip %zu did not come\n", n);
                return 1;
            }
        }
        CompositionTest::settle(200);
        std::printf("%zu clips: added in %lld ms, resident %lld MB, threads %lld\n", clips, loading.elapsed(),
            statusField("VmRSS:") / 1024, statusField("Threads:"));
        std::fflush(stdout);
        QElapsedTimer clock;
        clock.start();
        CompositionTest::VideoConsumer pictures("video");
        const auto* video = pictures.add(timeline->composition->video);
        if (CompositionTest::runUntil([&] { return video->isAvailable; }, 600000)) {
            pictures.edit(video, [](auto& record) { record.isUsing = true; });
            video->impl->RequestSeek(0, nullptr);
            video->impl->DoSeek();
            const bool read = bool(video->impl->Read());
            const long long ms = clock.elapsed();
            std::printf("%zu clips: first picture %lld ms, resident %lld MB, threads %lld, peak %lld MB\n", clips, ms,
                statusField("VmRSS:") / 1024, statusField("Threads:"), statusField("VmHWM:") / 1024);
            std::fflush(stdout);
            result = read ? 0 : 1;
            if (qEnvironmentVariableIsSet("MANY_CLIPS_EXIT_NOW"))
                std::_Exit(result);
            pictures.edit(video, [](auto& record) { record.isUsing = false; });
        } else {
            std::fprintf(stderr, "the composed stream did not come\n");
        }
        pictures.remove(video);
        project.editor.remove(timeline);
        CompositionTest::runUntil([] { return false; }, 50);
    }
    return result;
}
