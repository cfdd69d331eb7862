// Composes two files as the program does and reads the composed pictures and sound to their end: the files go into a
// project through the timeline controller, the first clip gets a crossfade of the given length, the media controller
// opens and decodes them and the composition controller builds the composed streams for a consumer. The composition
// benchmark runs it as a child process beside the ffmpeg command (xfade and acrossfade to the null muxer) to compare
// time and peak memory.
// The project has the files' format, 1280 x 720 at 25 fps.
// Usage: compose_tool <A> <B> <crossfade ms>
#include "CompositionWorld.h"
#include "Editor.h"

#include "logic/Core/ExecutorFactory.h"
#include "logic/EmptyStream.h"
#include "logic/Media/Controller.h"
#include "logic/Media/SourceController.h"
#include "logic/Task/Controller.h"
#include "logic/Timeline/Controller.h"
#include "logic/Transition/Kinds.h"
#include "logic/Transition/SettingsFactory.h"

#include "Timeline/Requests.h"

#include "Korrin/Core/CoreManager.h"

#include <QApplication>

#include <glog/logging.h>

#include <cstdio>
#include <thread>

namespace {

const Timeline::Clip* videoClipAt(const Timeline::Object& timeline, long long start)
{
    for (const auto& [clip, timing] : timeline.clips) {
        if (timing.track == Timeline::VideoTrack && timing.timestamp == start)
            return clip;
    }
    return nullptr;
}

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
        Connection::Synchronizer synchronizer;
        Core::ExecutorFactory executors;
        Task::Controller tasks;
        Media::Controller media(&executors, &executors, &executors);
        Composition::Controller compositions;
        Timeline::Controller timelines(std::make_unique<EmptyStream>());
        Media::SourceController sources;
        Transition::SettingsFactory transitions;
        TimelineTest::Editor editor;
        CompositionTest::VideoConsumer pictures("video");
        CompositionTest::AudioConsumer sound("audio");
        // The project takes the clips' own format (1280 x 720 at 25 fps), as the ffmpeg command does: composing into
        // another size would add a scaling step the command does not do.
        auto* project = new Timeline::Object();
        project->width = 1280;
        project->height = 720;
        Timeline::Object* timeline = editor.addTimeline(project);
        {
            const Types::String first(QString::fromLocal8Bit(argv[1]));
            editor.send(Timeline::FileAddRequest(timeline, &first, 0));
        }
        CompositionTest::runUntil([&] { return timeline->clips.size() >= 2; }, 60000);
        {
            const Types::String second(QString::fromLocal8Bit(argv[2]));
            editor.send(Timeline::FileAddRequest(timeline, &second, -1));
        }
        CompositionTest::runUntil([&] { return timeline->clips.size() >= 4; }, 60000);
        if (const Timeline::Clip* clip = videoClipAt(*timeline, 0))
            editor.send(Timeline::TransitionAddRequest(
                timeline, clip, new Transition::Crossfade, QString(argv[3]).toLongLong()));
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
        editor.remove(timeline);
        CompositionTest::runUntil([] { return false; }, 50);
    }
    return result;
}
