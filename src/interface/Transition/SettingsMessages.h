#pragma once

// The request and reply through which a transition is turned into a settings record of the processing library. A
// requester subscribes to the transition and publishes the request; the settings factory answers before the
// publication returns, with a record it allocated for the requester. Nobody answers a transition that maps to no
// record.

#include "Message/Types.h"
#include "Transition/Object.h"

namespace Korrin::Proc {
class Settings;
} // namespace Korrin::Proc

namespace Transition::Details {

struct SettingsRequest : Message::Types::Message<Object>
{
    explicit SettingsRequest(const Object* transition)
        : Message { transition }
        , transition(transition)
    { }
    const Object* transition;
};

// `settings` is new and belongs to whoever takes it; it is deleted through its virtual destructor.
struct SettingsNotification : Message::Types::Message<Object>
{
    SettingsNotification(const Object* transition, Korrin::Proc::Settings* settings)
        : Message { transition }
        , transition(transition)
        , settings(settings)
    { }
    const Object* transition;
    Korrin::Proc::Settings* settings;
};

} // namespace Transition::Details
