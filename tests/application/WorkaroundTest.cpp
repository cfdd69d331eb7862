/*
 * Checks the workarounds by what they change: the process limit on open files, one environment
 * variable, and the flags and child widgets of windows. The limit rule is tried first as a plain
 * calculation, then through the call that changes the running process. Limit and environment
 * belong to the whole process, so those tests start by reading the present values.
 */
#include "util/Workaround.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QComboBox>
#include <QDialog>
#include <QMainWindow>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

TEST(OpenFileLimit, RaisesToTheHardLimitAndNeverLowers)
{
    const rlim_t unlimited = RLIM_INFINITY;
    // An unlimited hard limit raises 1024 to 10240 but leaves 20000 as it is, since the result
    // must not fall below the soft limit.
    const struct
    {
        rlim_t soft, hard, expected;
    } cases[] = {
        { 1024, 4096, 4096 },
        { 1024, unlimited, 10240 },
        { 20000, unlimited, 20000 },
        { 1024, (rlim_t(1) << 32) + 100, 1024 }, // read as 32 bits the hard limit is 100
        { 256, 0, 10240 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Workaround::System::openFileLimit(c.soft, c.hard), c.expected) << c.soft << " " << c.hard;
}

TEST(OpenFileLimit, ApplyKeepsTheLimitUsable)
{
    rlimit before {};
    getrlimit(RLIMIT_NOFILE, &before);
    Workaround::System::apply();
    rlimit after {};
    getrlimit(RLIMIT_NOFILE, &after);
    EXPECT_GE(after.rlim_cur, before.rlim_cur);
    EXPECT_EQ(after.rlim_max, before.rlim_max);
}

TEST(GraphicsWorkaround, TurnsTheOpenGlIntegrationOffUnlessTheEnvironmentNamesOne)
{
    const QByteArray before = qgetenv("QT_XCB_GL_INTEGRATION");
    // qgetenv gives an empty array for an unset and for an empty variable, so this flag decides
    // whether the end restores a value or unsets it.
    const bool wasSet = qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION");
    for (const char* unnamed : { "unset", "" }) {
        if (QByteArray(unnamed) == "unset")
            qunsetenv("QT_XCB_GL_INTEGRATION");
        else
            qputenv("QT_XCB_GL_INTEGRATION", unnamed);
        Workaround::Graphics::apply();
        EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), "none") << unnamed;
    }
    qputenv("QT_XCB_GL_INTEGRATION", "xcb_glx");
    Workaround::Graphics::apply();
    EXPECT_EQ(qgetenv("QT_XCB_GL_INTEGRATION"), "xcb_glx");
    if (wasSet)
        qputenv("QT_XCB_GL_INTEGRATION", before);
    else
        qunsetenv("QT_XCB_GL_INTEGRATION");
}

TEST(WindowWorkarounds, DialogsLoseZoomAndHelpButtonsMainWindowsKeepZoom)
{
    QDialog dialog(nullptr, Qt::Dialog | Qt::WindowContextHelpButtonHint | Qt::WindowMaximizeButtonHint);
    auto* layout = new QVBoxLayout(&dialog);
    auto* combo = new QComboBox;
    auto* time = new QTimeEdit;
    // The layout makes the dialog the parent of both widgets, so they can be reached from it and
    // are deleted with it.
    layout->addWidget(combo);
    layout->addWidget(time);
    Workaround::Ui::apply(&dialog);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(time->currentSection(), QDateTimeEdit::SecondSection);
    EXPECT_NE(combo->itemDelegate(), nullptr);
    EXPECT_FALSE(combo->testAttribute(Qt::WA_MacShowFocusRect));

    QMainWindow window(nullptr, Qt::Window | Qt::WindowMaximizeButtonHint);
    Workaround::Ui::apply(&window);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
}

} // namespace
