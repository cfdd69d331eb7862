// The program as main() runs it: the controllers made in their places, the window shown, a media file opened for
// real, then a quit that waits for the busy controllers and ends with exit code 0 and no error on the way.
#include "Startup.h"

#include "../libraries/logic/Core/GeneratedMedia.h"
#include "TestRun.h"

#include "Application.h"
#include "Media/View.h"
#include "Types/String.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Collects every glog line at ERROR and above while it lives.
class ErrorLines : public google::LogSink
{
public:
    ErrorLines() { google::AddLogSink(this); }
    ~ErrorLines() override { google::RemoveLogSink(this); }
    void send(google::LogSeverity severity, const char*, const char*, int, const google::LogMessageTime&,
        const char* message, size_t length) override
    {
        if (severity < google::GLOG_ERROR)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        lines.emplace_back(message, length);
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

// Adds a file as the timeline does; once the media side has opened it, removes it again and asks the program to
// quit, as a user who closes the window after a file was imported.
class Importer : public Media::View<Media::File>
{
public:
    explicit Importer(const std::string& path)
        : Message::Details::Agent("RunTest::Importer", false)
        , path(QString::fromStdString(path))
    {
        auto* added = new Media::File();
        added->path = &this->path;
        added->isOpening = true;
        file = added;
        auto chain = fileAdd(added);
    }

    const Media::File* file = nullptr;
    bool opened = false;
    bool failed = false;

protected:
    void fileOpened(const Media::File*) override { end(true); }
    void fileFailed(const Media::File*) override { end(false); }

private:
    void end(bool success)
    {
        opened = success;
        failed = !success;
        // Not from inside the announcement: the removal and the quit come from the event loop.
        QTimer::singleShot(0, qApp, [this] {
            doRemove(file);
            file = nullptr;
            static_cast<Application*>(qApp)->requestQuit();
        });
    }

    Types::String path;
};

struct Observed
{
    int windowsShown = 0;
    std::unique_ptr<Importer> importer;
};
Observed* observed = nullptr;

// Runs when the program's application object is made: once its event loop runs, the window shows and a file is
// imported.
void onApplication()
{
    if (!observed)
        return;
    QTimer::singleShot(0, qApp, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            observed->windowsShown += widget->isVisible() ? 1 : 0;
        observed->importer = std::make_unique<Importer>(GeneratedMedia::wav());
    });
}
Q_COREAPP_STARTUP_FUNCTION(onApplication)

void write(const QTemporaryDir& root, const QString& relative, const QByteArray& content)
{
    const QString path = root.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(Run, StartsOpensAFileAndQuitsCleanly)
{
    GeneratedMedia::wav(); // made before the program starts, so its time is not the program's
    QTemporaryDir root;
    const QString id = "splicerly-run-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    write(root, "resources/SplicerlyCustom.ini", "SINGLE_INSTANCE_ID=" + id.toUtf8() + "\n");
    write(root, "resources/locales/en/.keep", "");
    write(root, "resources/themes/Default/style.qss", "");
    // The main window's preview providers open the sample pictures at start.
    for (const char* sample : { "transitionPreview1.png", "transitionPreview2.png", "overlayPreview.png" }) {
        QFile picture(QStringLiteral(SPLICERLY_SOURCE_DIR "/resources/samples/") + sample);
        ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << sample;
        write(root, QStringLiteral("resources/samples/") + sample, picture.readAll());
    }
    // Its export dialog reads the preset catalogue the program ships beside them.
    for (const char* catalogue : { "Presets-utf8.json", "PresetsOrder-utf8.json" }) {
        QFile presets(QStringLiteral(SPLICERLY_SOURCE_DIR "/resources/presets/") + catalogue);
        ASSERT_TRUE(presets.open(QIODevice::ReadOnly)) << catalogue;
        write(root, catalogue, presets.readAll());
    }
    qputenv("SPLICERLY_RESOURCES", root.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root.path() + "/settings");

    Observed seen;
    observed = &seen;
    ErrorLines errors;
    static char name[] = "splicerly";
    char* argv[] = { name, nullptr };
    int argc = 1;
    const int exitCode = runGuarded([&] { return runSplicerly(argc, argv); });
    observed = nullptr;

    EXPECT_EQ(exitCode, 0);
    EXPECT_GE(seen.windowsShown, 1);
    ASSERT_TRUE(seen.importer);
    EXPECT_TRUE(seen.importer->opened) << "the media controller of the running program opens files";
    EXPECT_FALSE(seen.importer->failed);
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
    seen.importer.reset();
}

} // namespace

int main(int argc, char* argv[])
{
    TestSupport::initTestRun(argc, argv);
    return RUN_ALL_TESTS();
}
