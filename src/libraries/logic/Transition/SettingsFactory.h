#pragma once

#include "Message/Publisher.h"
#include "Message/Subscriber.h"
#include "Transition/SettingsMessages.h"

namespace Transition {

// Turns the transitions of a project into settings records of the processing library. It answers every settings
// request about any transition at once with a new record of the transition's kind, filled from the kind's
// parameters (values pass unchanged), and keeps nothing. A type id without a kind (0, 26 to 31, above 38) gets no
// reply; neither does a transition whose type id names another kind than its own (one ERROR line), since a
// hand-edited archive must not make one kind be read as another.
class SettingsFactory : public Message::Publisher<Details::SettingsNotification>,
                        public Message::Subscriber<Details::SettingsRequest>
{
public:
    SettingsFactory();

    void notify(const Details::SettingsRequest& request) override;
};

} // namespace Transition
