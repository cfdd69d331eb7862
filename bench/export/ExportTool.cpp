// Exports two files as the program does: the files go into a project through the timeline controller, the first clip
// gets a crossfade of the given length, and the transcoder writes the project through the given export preset of the
// catalogue in SPLICERLY_RESOURCES. The export benchmark runs it as a child process beside the ffmpeg command and
// melt doing the same cut, mix and encoding.
// The project has the files' format, 1280 x 720 at 25 fps, 48 kHz stereo.
// Usage: export_tool <A> <B> <crossfade ms> <preset id> <output>
#include "CompositionWorld.h"
#include "Editor.h"

#include "logic/Core/ExecutorFactory.h"
#include "logic/EmptyStream.h"
#include "logic/Export/PresetProvider.h"
#include "logic/Export/Transcoder.h"
#include "logic/Media/Controller.h"
#include "logic/Media/SourceController.h"
#include "logic/Task/Controller.h"
#include "logic/Timeline/Controller.h"
#include "logic/Transition/Kinds.h"
#include "logic/Transition/SettingsFactory.h"

#include "Timeline/Requests.h"

#include "Korrin/Core/CoreManager.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QTimer>

#include <glog/logging.h>

#include <cstdio>

namespace {

const Timeline::Clip* videoClipAt(const Timeline::Object& timeline, long long start)
{
    for (const auto& [clip, timing] : timeline.clips) {
        if (timing.track == Timeline::VideoTrack && timing.timestamp == start)
            return clip;
    }
    return nullptr;
}

// Makes the preset of that id current; false when the catalogue has none.
bool choose(Export::PresetProvider& presets, QComboBox& list, const std::string& id)
{
    for (const std::string& tag : presets.tags()) {
        presets.selectTag(tag);
        const int row = list.findData(QString::fromStdString(id));
        if (row >= 0) {
            list.setCurrentIndex(row);
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: export_tool <A> <B> <crossfade ms> <preset id> <output>\n");
        return 2;
    }
    QApplication application(argc, argv);
    google::InitGoogleLogging(argv[0]);
    FLAGS_minloglevel = google::GLOG_FATAL; // no settings store: the last used preset is not asked for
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
        auto* project = new Timeline::Object();
        project->width = 1280;
        project->height = 720;
        project->sampleRate = 48000;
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

        QComboBox list;
        Export::PresetProvider presets;
        presets.setComboBox(&list);
        if (choose(presets, list, argv[4]) && timeline->composition) {
            Export::Transcoder transcoder;
            // The program waits for the export in the progress dialog's event loop, which sleeps between events.
            QEventLoop loop;
            bool ended = false;
            bool failed = false;
            QObject::connect(&transcoder, &Export::Transcoder::stopped, [&] {
                ended = true;
                loop.quit();
            });
            QObject::connect(&transcoder, &Export::Transcoder::failed, [&](const QString& text) {
                failed = true;
                std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            });
            Export::Transcoder::Data data;
            data.composition = timeline->composition;
            data.outputPath = QString::fromLocal8Bit(argv[5]);
            data.presetProvider = &presets;
            QString error;
            if (transcoder.initialize(data, error)) {
                QTimer::singleShot(600000, &loop, &QEventLoop::quit);
                loop.exec();
                result = ended && !failed ? 0 : 1;
            } else {
                std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            }
        }
        editor.remove(timeline);
        CompositionTest::runUntil([] { return false; }, 50);
    }
    return result;
}
