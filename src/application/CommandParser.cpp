/*
 * Turns an input file named on the command line into a single fileAddRequested signal. parse()
 * keeps the path and waits for projectCreated, which notify() emits when a timeline reports the
 * ready operation. parse() must therefore run before that message arrives.
 */
#include "CommandParser.h"

#include "Korrin/Util/OneTimeExecutor.h"

#include <QStringList>

namespace CommandParser {

namespace {

const QString INPUT_FILE = QStringLiteral("input_file");

} // namespace

Controller::Controller(QObject* parent)
    : Message::Details::Agent("CommandParser::Controller", true)
    , QObject(parent)
{
    subscribe(static_cast<const Timeline::Object*>(nullptr));
}

void Controller::parse(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    const int option = arguments.indexOf(INPUT_FILE);
    // Covers both a missing option and one that stands last with no path after it.
    if (option < 0 || option + 1 >= arguments.size())
        return;
    const QString path = arguments[option + 1];
    if (path.isEmpty())
        return;
    // The executor is this controller's child: destroyed with it, the hand-over never happens.
    new Korrin::Util::OneTimeExecutor(
        this, &Controller::projectCreated, [this, path](QObject*) { emit fileAddRequested(path); });
}

void Controller::notify(const State::SaveLoad<Timeline::Object>& message)
{
    // Other save and load operations pass without a signal.
    if (message.operation == State::SaveLoad<Timeline::Object>::Ready)
        emit projectCreated();
}

} // namespace CommandParser

#include "moc_CommandParser.cpp"
