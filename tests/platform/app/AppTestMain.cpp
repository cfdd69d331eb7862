// Entry point of the framework's tests: like every test program's, but the application object is the framework's
// own, so the parts that reach it through qApp (addresses, customization, themes) can be tested.
#include "Korrin/App/Application.h"

#include <QSettings>
#include <QTemporaryDir>

#include <glog/logging.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    google::InitGoogleLogging(argv[0]);
    FLAGS_logtostderr = true;
    FLAGS_minloglevel = google::GLOG_WARNING;
    ::testing::InitGoogleMock(&argc, argv);
    // Settings stores of this run live in a folder of their own: several runs share the machine.
    QTemporaryDir settingsHome;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsHome.path());
    Korrin::App::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
