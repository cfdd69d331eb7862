// State::Controller::MessageHelper: receives the four state requests addressed to any timeline and hands each to its
// controller by operation code; codes outside the tables are ignored. It carries the controller's agent name and
// does not announce itself.
#pragma once

#include "logic/State/Controller.h"

#include "Message/Subscriber.h"

namespace State {

class Controller::MessageHelper final
    : public Message::Subscriber<SaveLoad<Timeline::Object>, UndoRedo<Timeline::Object>, CopyPaste<Timeline::Object>,
          Transaction<Timeline::Object>>
{
public:
    explicit MessageHelper(Controller& controller);

    void notify(const SaveLoad<Timeline::Object>& message) override;
    void notify(const UndoRedo<Timeline::Object>& message) override;
    void notify(const CopyPaste<Timeline::Object>& message) override;
    void notify(const Transaction<Timeline::Object>& message) override;

private:
    // Requests about a timeline without an engine reach nothing.
    bool known(const Timeline::Object* timeline) const;

    Controller& controller;
};

} // namespace State
