// A test suite with a sound server of its own (PulseNullSink, without the pipe source), started once for the suite;
// its cases are skipped where pulseaudio cannot start.
#pragma once

#include "PulseNullSink.h"

#include <gtest/gtest.h>

namespace AudioTestSupport {

class SoundServerSuite : public testing::Test
{
protected:
    static void SetUpTestSuite() { server = new PulseNullSink(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        if (!server->running())
            GTEST_SKIP() << "no sound server of our own: " << server->why();
    }

    inline static PulseNullSink* server = nullptr;
};

} // namespace AudioTestSupport
