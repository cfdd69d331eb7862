// Entry point of every test program: a QApplication on the offscreen platform, glog to stderr, then GoogleTest.
#include "HandlerErrors.h"

#include <QApplication>

#include <gmock/gmock.h>
#include <glog/logging.h>
#include <gtest/gtest.h>

// Leak checking stays off until Qt's one-time allocations are suppressed; UB aborts the test run.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    google::InitGoogleLogging(argv[0]);
    FLAGS_logtostderr = true;
    FLAGS_minloglevel = google::GLOG_WARNING;
    ::testing::InitGoogleMock(&argc, argv);
    TestSupport::installHandlerErrorCheck();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
