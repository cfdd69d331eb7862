/*
 * Checks two steps of program start without an application object: choosing the project files to
 * open from the arguments, and turning an escaping exception into an exit code.
 */
#include "ProjectArguments.h"
#include "Startup.h"

#include <gtest/gtest.h>

#include <QDir>

#include <stdexcept>

namespace {

TEST(ProjectArguments, BareProjectFilesBecomeOpenRequests)
{
    // Relative names are expected to be resolved against this directory, while absolute ones stay
    // as given. The suffix is matched with its case, so "a.ZVRJ" is left out.
    const QString cwd = QDir::currentPath();
    const struct
    {
        QStringList arguments;
        QStringList files;
    } cases[] = {
        { { "prog", "/t/a.zvrj" }, { "/t/a.zvrj" } }, { { "prog", "a.zvrj" }, { cwd + "/a.zvrj" } },
        { { "prog", "a.ZVRJ" }, {} }, { { "prog", "movie.mp4" }, {} },
        { { "prog", "input_file", "x.zvrj" }, {} }, // that file goes the add-file road
        { { "prog", "input_file", "x.mp4", "/t/b.zvrj", "/t/c.zvrj" }, { "/t/b.zvrj", "/t/c.zvrj" } },
        { { "/opt/p.zvrj" }, {} }, // the program path itself
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandParser::projectFilesToOpen(c.arguments), c.files) << c.arguments.join(' ').toStdString();
}

TEST(Startup, AnEscapingExceptionEndsWithExitCodeOne)
{
    EXPECT_EQ(runGuarded([] { return 5; }), 5);
    // A lambda that only throws would be deduced as returning void, hence the explicit int.
    EXPECT_EQ(runGuarded([]() -> int { throw std::runtime_error("The media core could not be initialised"); }), 1);
    // An int does not derive from std::exception, so this passes only if exceptions of other types
    // are caught as well.
    EXPECT_EQ(runGuarded([]() -> int { throw 42; }), 1);
}

} // namespace
