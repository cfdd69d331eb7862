#pragma once

// The request and reply through which an effect is turned into a settings record of the processing library. A
// requester subscribes to the effect and publishes the request; the settings factory answers before the publication
// returns, with a record it allocated for the requester. Nobody answers an effect that maps to no record.

#include "Effect/Object.h"
#include "Message/Types.h"

namespace Korrin::Proc {
class Settings;
} // namespace Korrin::Proc

namespace Effect::Details {

struct SettingsRequest : Message::Types::Message<Object>
{
    explicit SettingsRequest(const Object* effect)
        : Message { effect }
        , effect(effect)
    { }
    const Object* effect;
};

// `settings` is new and belongs to whoever takes it; it is deleted through its virtual destructor.
struct SettingsNotification : Message::Types::Message<Object>
{
    SettingsNotification(const Object* effect, Korrin::Proc::Settings* settings)
        : Message { effect }
        , effect(effect)
        , settings(settings)
    { }
    const Object* effect;
    Korrin::Proc::Settings* settings;
};

} // namespace Effect::Details
