// Exports two files as the program does: the files go into a project through the timeline controller, the first clip
// gets a crossfade of the given length, and the transcoder writes the project through the given export preset of the
// catalogue in SPLICERLY_RESOURCES. The export benchmark runs it as a child process beside the ffmpeg command and
// melt doing the same cut, mix and encoding.
// The project has the files' format, 1280 x 720 at 25 fps, 48 kHz stereo. With "--project" in place of a preset id it
// writes the project as a project bundle instead, for the program itself to open and export.
// Usage: export_tool <A> <B> <crossfade ms> <preset id> <output>
//        export_tool <A> <B> <crossfade ms> --project <output.zvrj>
#include "ReferenceProject.h"

#include "serialize/Bundle.h"

#include "logic/Export/PresetProvider.h"
#include "logic/Export/Transcoder.h"

#include "Korrin/Core/CoreManager.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QTimer>

#include <glog/logging.h>

#include <cstdio>

namespace {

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
        std::fprintf(stderr,
            "usage: export_tool <A> <B> <crossfade ms> <preset id> <output>\n"
            "       export_tool <A> <B> <crossfade ms> --project <output.zvrj>\n");
        return 2;
    }
    QApplication application(argc, argv);
    google::InitGoogleLogging(argv[0]);
    FLAGS_minloglevel = google::GLOG_FATAL; // no settings store: the last used preset is not asked for
    Korrin::Core::CoreManager::Instance()->Initialize({}, Korrin::Core::Property());
    int result = 1;
    {
        ReferenceProject reference(argv[1], argv[2], QString(argv[3]).toLongLong(), 48000);
        const Timeline::Object* timeline = reference.timeline;
        if (QString(argv[4]) == QLatin1String("--project"))
            return State::WriteBundle(QString::fromLocal8Bit(argv[5]), timeline) ? 0 : 1;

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
    }
    return result;
}
