#include "TestRun.h"

#include <QByteArray>

#include <glog/logging.h>
#include <gmock/gmock.h>

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

namespace TestSupport {

void initTestRun(int& argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    google::InitGoogleLogging(argv[0]);
    FLAGS_logtostderr = true;
    FLAGS_minloglevel = google::GLOG_WARNING;
    ::testing::InitGoogleMock(&argc, argv);
}

} // namespace TestSupport
