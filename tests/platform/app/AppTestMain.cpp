// Entry point of the framework's tests: like every test program's, but the application object is the framework's
// own, so the parts that reach it through qApp (addresses, customization, themes) can be tested.
#include "Korrin/App/Application.h"
#include "TestRun.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    TestSupport::initTestRun(argc, argv);
    // Settings stores of this run live in a folder of their own: several runs share the machine.
    QTemporaryDir settingsHome;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsHome.path());
    Korrin::App::Application app(argc, argv);
    return RUN_ALL_TESTS();
}
