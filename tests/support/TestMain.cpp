// Entry point of every test program: a QApplication on the offscreen platform, glog to stderr, then GoogleTest.
#include "HandlerErrors.h"
#include "TestRun.h"

#include <QApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace TestSupport {
// The offscreen platform of Qt 5.15 never deletes its screen. Held here, the screen and what hangs on it (its
// platform screen, cursor and their private parts) stay reachable at exit, so that a leak check reports only what the
// tests lose, without suppressing Qt's libraries.
QScreen* heldScreen = nullptr;
} // namespace TestSupport

int main(int argc, char* argv[])
{
    TestSupport::initTestRun(argc, argv);
    TestSupport::installHandlerErrorCheck();
    QApplication app(argc, argv);
    TestSupport::heldScreen = QGuiApplication::primaryScreen();
    return RUN_ALL_TESTS();
}
