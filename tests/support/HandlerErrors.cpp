/*
 * Turns a logged handler exception into a failure of the running test: a glog sink checks each
 * ERROR line, unless a process-wide count of living ExpectHandlerErrors is above zero.
 */
#include "HandlerErrors.h"

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace TestSupport {
namespace {

// A count, not a flag, so overlapping scopes keep the check off until the last one ends.
std::atomic<int> g_expected { 0 };

// Matches the delivery loop's line: "<agent>: handler of <message> threw: <what>".
class HandlerErrorSink : public google::LogSink
{
public:
    void send(google::LogSeverity severity, const char*, const char*, int, const google::LogMessageTime&,
        const char* message, size_t length) override
    {
        if (severity != google::GLOG_ERROR || g_expected.load() > 0)
            return;
        const std::string text(message, length);
        if (text.find(": handler of ") != std::string::npos && text.find(" threw: ") != std::string::npos)
            ADD_FAILURE() << "A message handler threw: " << text;
    }
};

} // namespace

ExpectHandlerErrors::ExpectHandlerErrors()
{
    ++g_expected;
}
ExpectHandlerErrors::~ExpectHandlerErrors()
{
    --g_expected;
}

void installHandlerErrorCheck()
{
    // Static because glog keeps the pointer after this function returns.
    static HandlerErrorSink sink;
    google::AddLogSink(&sink);
}

} // namespace TestSupport
