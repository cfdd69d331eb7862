#pragma once

#include "Message/Subscriber.h"
#include "State/Requests.h"

#include <QObject>
#include <QString>

namespace Timeline {
class Object;
}

namespace CommandParser {

// The command line: "input_file" followed by a path adds that file to the project once, as soon as the first project
// is ready, as if the user had added it. Nothing else on the command line is recognised. Listens to the state
// requests of every timeline for the ready operation. GUI thread only.
class Controller : public QObject, public Message::Subscriber<State::SaveLoad<Timeline::Object>>
{
    Q_OBJECT
public:
    explicit Controller(QObject* parent);

    void parse(int argc, char** argv);

    void notify(const State::SaveLoad<Timeline::Object>& message) override;

signals:
    void fileAddRequested(QString path);
    void projectCreated();
};

} // namespace CommandParser
