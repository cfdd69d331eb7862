/*
 * Feeds argument lists to a controller and plays the project's side by publishing save and load
 * messages to it. parse() only remembers a file; the first Ready message afterwards releases it
 * through fileAddRequested. The controller receives the messages without being handed the
 * publisher, so the tests only need both objects alive at the same time.
 */
#include "CommandParser.h"

#include "Message/Publisher.h"
#include "Timeline/Object.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>
#include <vector>

namespace {

using SaveLoad = State::SaveLoad<Timeline::Object>;

// Plays the main window's part: announces the state of a project.
class ProjectState : public Message::Publisher<SaveLoad>
{
public:
    // Agent is a virtual base, so the most derived class has to initialise it, here with the name
    // of this agent.
    ProjectState()
        : Message::Details::Agent("Test::ProjectState")
    { }
    // The message carries a pointer to this object's own timeline, so the state must outlive its
    // delivery. The count returned is 1 while one controller listens and 0 once it is destroyed.
    std::size_t announce(int operation) { return publish(SaveLoad(&timeline, operation)); }
    Timeline::Object timeline;
};

// The pointers lead into the strings' own buffers, so the vector passed in must stay alive and
// unchanged while they are used. No null pointer ends the list; callers pass the size as the
// count.
std::vector<char*> argv(std::vector<std::string>& arguments)
{
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    return pointers;
}

// The keyword must match exactly, but may stand after other arguments. Its first occurrence wins,
// and a missing or empty path counts as no file.
TEST(CommandParser, OnlyInputFileWithAPathAddsAFileOnceTheFirstProjectIsReady)
{
    const struct
    {
        std::vector<std::string> arguments;
        QStringList added;
    } cases[] = {
        { { "splicerly", "input_file", "/m/clip.mp4" }, { "/m/clip.mp4" } },
        { { "splicerly", "input_file", "/m/a.mp4", "input_file", "/m/b.mp4" }, { "/m/a.mp4" } },
        { { "splicerly", "x", "input_file", "/m/\xc3\xa9t\xc3\xa9.mov" }, { QString::fromUtf8("/m/été.mov") } },
        { { "splicerly", "input_file" }, {} },
        { { "splicerly", "input_file", "" }, {} },
        { { "splicerly", "/m/clip.mp4" }, {} },
        { { "splicerly", "INPUT_FILE", "/m/clip.mp4" }, {} },
        { { "splicerly", "--input_file", "/m/clip.mp4" }, {} },
        { { "splicerly" }, {} },
    };
    // Copied rather than referenced, because argv() needs strings it can point into as non-const.
    for (auto c : cases) {
        ProjectState state;
        CommandParser::Controller controller(nullptr);
        QSignalSpy added(&controller, &CommandParser::Controller::fileAddRequested);
        std::vector<char*> pointers = argv(c.arguments);
        controller.parse(int(pointers.size()), pointers.data());
        EXPECT_EQ(added.size(), 0); // nothing before a project is ready
        for (int operation : { SaveLoad::Save, SaveLoad::Load, SaveLoad::Prepare, SaveLoad::Restore, SaveLoad::Flush })
            state.announce(operation);
        EXPECT_EQ(added.size(), 0);
        state.announce(SaveLoad::Ready);
        state.announce(SaveLoad::Ready); // a later new project adds nothing
        QStringList files;
        for (const auto& signal : added)
            files << signal[0].toString();
        EXPECT_EQ(files, c.added) << c.arguments.size();
    }
}

// parse() is never called here: projectCreated depends on the messages alone and, unlike the file
// request, is repeated.
TEST(CommandParser, ReadinessIsAnnouncedForEveryReadyMessage)
{
    ProjectState state;
    CommandParser::Controller controller(nullptr);
    QSignalSpy created(&controller, &CommandParser::Controller::projectCreated);
    state.announce(SaveLoad::Ready);
    state.announce(SaveLoad::Save);
    state.announce(SaveLoad::Ready);
    EXPECT_EQ(created.size(), 2);
}

TEST(CommandParser, AControllerDestroyedWhilePendingAddsNothing)
{
    ProjectState state;
    auto controller = std::make_unique<CommandParser::Controller>(nullptr);
    std::vector<std::string> arguments { "splicerly", "input_file", "/m/clip.mp4" };
    std::vector<char*> pointers = argv(arguments);
    controller->parse(int(pointers.size()), pointers.data());
    // Save reaches the controller without releasing the file, so the request is still pending when
    // the controller is destroyed.
    EXPECT_EQ(state.announce(SaveLoad::Save), 1u);
    controller.reset();
    EXPECT_EQ(state.announce(SaveLoad::Ready), 0u); // the subscription and the pending hand-over went with it
}

} // namespace
