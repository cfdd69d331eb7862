#include "TestRun.h"

#include <QByteArray>

#include <cstdio>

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

namespace {

// ctest runs a suite's cases in one process and counts the run as skipped when this line is in its output: only when
// every case skipped itself and nothing failed, so a suite with one skipped case among passing ones passes.
class AllSkippedNote : public ::testing::EmptyTestEventListener
{
    void OnTestProgramEnd(const ::testing::UnitTest& run) override
    {
        if (run.Passed() && run.successful_test_count() == 0 && run.skipped_test_count() > 0)
            std::printf("Every case of this run was skipped\n");
    }
};

} // namespace

void initTestRun(int& argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    google::InitGoogleLogging(argv[0]);
    FLAGS_logtostderr = true;
    FLAGS_minloglevel = google::GLOG_WARNING;
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new AllSkippedNote);
}

} // namespace TestSupport
