// What the running program loads to draw: it paints with the raster engine only, so no OpenGL driver (the software
// one and the compiler it brings) enters the process, not even when its windows and dialogs get native ids, unless
// the user's environment names an OpenGL integration.
#include "Media.h"
#include "Steps.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace EndToEnd {
namespace {

// The libraries of the OpenGL stack a driver probe brings in, each of which shows once mapped.
const QStringList kDriverLibraries { "_dri.so", "libLLVM", "libGLX_mesa" };

// The lines of the process's memory map that name one of the driver's libraries.
QStringList driverMappings(qint64 process)
{
    QFile maps(QString("/proc/%1/maps").arg(process));
    if (!maps.open(QIODevice::ReadOnly))
        return { "cannot read " + maps.fileName() };
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n'))
        for (const QString& library : kDriverLibraries)
            if (line.contains(library.toUtf8()) && !found.contains(QString(line)))
                found << QString(line);
    return found;
}

// Starts the program with a movie, waits until its project holds it and its export dialog has been shown (windows
// and dialogs take native ids by then), and returns what it maps of a driver.
QStringList driverMappingsOfAStartedProgram(Session& session)
{
    const QString holiday = session.path("work/holiday.mp4");
    EXPECT_TRUE(QFile::copy(movie("e2e-testsrc.mp4", "testsrc", 2), holiday));
    session.start({ "input_file", holiday });
    const QString window = session.waitForWindow(kMainWindow);
    EXPECT_FALSE(window.isEmpty()) << session.log().toStdString();
    const ProjectRecord project = waitForProject(
        session.projectsFolder() + "/autosave.zvrj", [](const ProjectRecord& p) { return p.clips.size() == 2; });
    EXPECT_EQ(project.clips.size(), 2u) << project;
    const QString dialog = openExportDialog(session, window);
    EXPECT_FALSE(dialog.isEmpty()) << session.windows().join('\n').toStdString();
    return driverMappings(session.processId());
}

TEST(GraphicsStack, TheProgramLoadsNoOpenGlDriverUnlessTheEnvironmentAsksForOne)
{
    {
        Session session;
        // What the program does by itself, whatever the test's own environment says.
        session.setVariable("QT_XCB_GL_INTEGRATION", "");
        const QStringList mapped = driverMappingsOfAStartedProgram(session);
        EXPECT_TRUE(mapped.isEmpty()) << mapped.join('\n').toStdString();
        session.screenshot("graphics-stack-raster-only");
        session.kill();
    }

    // A machine without the software driver cannot show the other side.
    const QStringList drivers = QDir("/usr/lib/x86_64-linux-gnu/dri").entryList({ "swrast_dri.so" });
    if (drivers.isEmpty())
        GTEST_SKIP() << "no software OpenGL driver on this machine";
    Session asked;
    asked.setVariable("QT_XCB_GL_INTEGRATION", "xcb_glx");
    EXPECT_FALSE(driverMappingsOfAStartedProgram(asked).isEmpty())
        << "the integration the environment names is not used";
    // Killed: the driver's own allocations are not the program's to answer for.
    asked.kill();
}

} // namespace
} // namespace EndToEnd
