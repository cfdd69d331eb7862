// Entry point of the application shell's tests: the program's own application object, configured from a fixture
// resources folder, with settings stores in a temporary folder.
#include "Application.h"
#include "ShellFixture.h"
#include "TestRun.h"

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    TestSupport::initTestRun(argc, argv);
    ShellFixture::prepare();
    Application app(argc, argv);
    return RUN_ALL_TESTS();
}
