// The main window over the program's own controllers, as main() builds it, with a projects folder of its own, the
// sample pictures of the previews in the fixture's resources, media made by the ffmpeg command, and a script that
// answers the modal boxes and file choosers of a road in turn.
#pragma once

#include "Controllers.h"
#include "FileOpenHandler.h"
#include "MainWindow.h"
#include "PreviewProviders.h"
#include "ShellFixture.h"
#include "TimelineProvider.h"
#include "ui_MainWindow.h"

#include "../ui/RecordingDialogs.h"
#include "MediaFixtures.h"

#include "Timeline/Object.h"
#include "Types/String.h"
#include "settings/Customization.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace MainWindowTest {

// Runs the event loop until `done` holds; false on time-out. A wait of a second or two alone takes over 20 s when the
// whole suite runs side by side on a loaded machine.
inline bool runUntil(const std::function<bool()>& done, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

// Copies the program's sample pictures into the fixture's resources, once per process.
inline void installSamples()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QString to = ShellFixture::resourcesRoot() + "/resources/samples/";
    QDir().mkpath(to);
    for (const char* sample : { "transitionPreview1.png", "transitionPreview2.png", "overlayPreview.png" })
        QFile::copy(QStringLiteral(SPLICERLY_SOURCE_DIR "/resources/samples/") + sample, to + sample);
}

// 25 fps test pattern with a tone, H.264 and AAC.
inline QString movie(const char* name, double seconds)
{
    const QString d = QString::number(seconds);
    return QString::fromStdString(MediaFixtures::Generate(name,
        { "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=" + d, "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=44100:duration=" + d, "-c:v", "libx264", "-preset", "ultrafast", "-c:a",
            "aac", "-shortest" }));
}

// What a box showed.
struct Seen
{
    QString title;
    QString text;
    QStringList buttons;
};

// Answers the modal boxes of a road in order, each with its own act, and keeps what they showed. The file analysis
// progress dialog is left alone.
class BoxScript
{
public:
    using Act = std::function<void(QDialog*)>;

    BoxScript()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start(5);
    }

    BoxScript& then(Act act)
    {
        acts.push_back(std::move(act));
        return *this;
    }
    BoxScript& click(const QString& text) { return then(clicking(text)); }

    static Act clicking(const QString& text)
    {
        return [text](QDialog* dialog) {
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
                if (button->text() == text) {
                    button->click();
                    return;
                }
            }
            ADD_FAILURE() << "no button " << text.toStdString() << " in " << dialog->windowTitle().toStdString();
            dialog->reject();
        };
    }

    bool done() const { return acts.empty(); }
    std::vector<Seen> seen;

private:
    void poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || qobject_cast<QProgressDialog*>(dialog)
            || dialog->property("scripted").toBool())
            return;
        dialog->setProperty("scripted", true);
        Seen box;
        box.title = dialog->windowTitle();
        if (auto* message = qobject_cast<QMessageBox*>(dialog)) {
            box.text = Qt::mightBeRichText(message->text())
                ? QTextDocumentFragment::fromHtml(message->text()).toPlainText()
                : message->text();
            for (QAbstractButton* button : message->buttons())
                box.buttons << button->text();
        }
        seen.push_back(box);
        if (acts.empty()) {
            ADD_FAILURE() << "unexpected box " << box.title.toStdString() << ": " << box.text.toStdString();
            dialog->reject();
            return;
        }
        Act act = std::move(acts.front());
        acts.pop_front();
        act(dialog);
    }

    std::deque<Act> acts;
    QTimer timer;
};

struct WindowStage
{
    WindowStage()
        : controllers(folder.path() + "/projects", QString())
    {
        installSamples();
        // A window closed by a test ends no event loop of the test.
        QApplication::setQuitOnLastWindowClosed(false);
        QDir().mkpath(folder.path() + "/projects");
        window = new MainWindow(nullptr);
        window->resize(1280, 800);
    }
    ~WindowStage()
    {
        delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    Ui_MainWindow& form() const { return window->form(); }
    MainWindow::TimelineProvider& project() const { return *window->project(); }
    const Timeline::Object& timeline() const { return *window->projectTimeline(); }
    const State::Object<Timeline::Object>& state() const { return *project().state; }
    QString path(const QString& name) const { return folder.path() + "/" + name; }

    // Adds the files as a drop would and waits until the media side has opened them and the clips are placed.
    bool addFiles(const QStringList& files, std::size_t clips)
    {
        form().timeline->addFiles(files);
        // The project's composition is made once the timeline has clips, which can come a turn later.
        return runUntil([&] { return timeline().clips.size() == clips && timeline().composition; });
    }
    // Adds the files and saves the project at `target`.
    bool saveProjectOf(const QStringList& files, std::size_t clips, const QString& target)
    {
        return addFiles(files, clips) && project().save(target);
    }

    QTemporaryDir folder;
    Controllers controllers;
    DialogTest::RecordingDialogs choosers;
    QPointer<MainWindow> window;
};

} // namespace MainWindowTest
