// Entry point of every test program: a QApplication on the offscreen platform, glog to stderr, then GoogleTest.
#include "HandlerErrors.h"
#include "TestRun.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    TestSupport::initTestRun(argc, argv);
    TestSupport::installHandlerErrorCheck();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
