// The application object of a program whose entry point is not ours, a benchmark's: made on first use, and drawing
// offscreen unless a platform is named.
#pragma once

#include <QApplication>

namespace TestSupport {

inline QApplication& offscreenApplication()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = { name, nullptr };
    static QApplication app(argc, argv);
    return app;
}

} // namespace TestSupport
