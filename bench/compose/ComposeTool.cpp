// Composes two files as the program does and reads the composed pictures and sound to their end: the files go into a
// project through the timeline controller, the first clip gets a crossfade of the given length, the media controller
// opens and decodes them and the composition controller builds the composed streams for a consumer. The composition
// benchmark runs it as a child process beside the ffmpeg command (xfade and acrossfade to the null muxer) to compare
// time and peak memory.
// The project has the files' format, 1280 x 720 at 25 fps.
// Usage: compose_tool <A> <B> <crossfade ms>
#include "ReferenceProject.h"

#include "Korrin/Core/CoreManager.h"

#include <QApplication>

#include <glog/logging.h>

#include <cstdio>
#include <thread>

namespace {

template <class Stream> long long readToEnd(Stream& stream)
{
    stream.RequestSeek(0, nullptr);
    stream.DoSeek();
    long long count = 0;
    while (stream.Read())
        ++count;
    return count;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: compose_tool <A> <B> <crossfade ms>\n");
        return 2;
    }
    QApplication application(argc, argv);
    google::InitGoogleLogging(argv[0]);
    FLAGS_minloglevel = google::GLOG_ERROR;
    Korrin::Core::CoreManager::Instance()->Initialize({}, Korrin::Core::Property());
    int result = 1;
    {
        ReferenceProject reference(argv[1], argv[2], QString(argv[3]).toLongLong());
        const Timeline::Object* timeline = reference.timeline;
        CompositionTest::VideoConsumer pictures("video");
        CompositionTest::AudioConsumer sound("audio");
        const auto* video = pictures.add(timeline->composition->video);
        const auto* audio = sound.add(timeline->composition->audio);
        if (CompositionTest::runUntil([&] { return video->isAvailable && audio->isAvailable; }, 60000)) {
            pictures.edit(video, [](auto& record) { record.isUsing = true; });
            sound.edit(audio, [](auto& record) { record.isUsing = true; });
            // The player reads pictures and sound on threads of its own.
            long long frames = 0;
            long long chunks = 0;
            std::thread reader([&] { chunks = readToEnd(*audio->impl); });
            frames = readToEnd(*video->impl);
            reader.join();
            std::printf("%lld frames, %lld chunks\n", frames, chunks);
            result = frames > 0 && chunks > 0 ? 0 : 1;
            pictures.edit(video, [](auto& record) { record.isUsing = false; });
            sound.edit(audio, [](auto& record) { record.isUsing = false; });
        }
        pictures.remove(video);
        sound.remove(audio);
    }
    return result;
}
