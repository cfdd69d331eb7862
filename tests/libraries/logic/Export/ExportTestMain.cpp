// Entry point of the export's tests: the program's application object over a fixture resources folder that holds the
// shipped preset catalogue, with a customization that names the MP3 help address.
#include "Application.h"
#include "ExportFixture.h"
#include "ShellFixture.h"
#include "TestRun.h"

#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    TestSupport::initTestRun(argc, argv);
    ShellFixture::prepare();
    ShellFixture::writeCustomization(
        ShellFixture::defaultCustomization() + "GET_LAME_URL=https://example.org/help/mp3\n");
    ExportTest::useShippedCatalogue();
    Application app(argc, argv);
    return RUN_ALL_TESTS();
}
