#pragma once

// The request and reply through which a record of the model (an effect, a transition) is turned into a settings
// record of the processing library. A requester subscribes to the record and publishes the request; the area's
// settings factory answers before the publication returns, with a settings record it allocated for the requester.
// Nobody answers a record that maps to no settings record.

#include "Message/Types.h"

namespace Korrin::Proc {
class Settings;
} // namespace Korrin::Proc

namespace Model {

template <class T> struct SettingsRequest : Message::Types::Message<T>
{
    explicit SettingsRequest(const T* record)
        : Message::Types::Message<T> { record }
    { }
};

// `settings` is new and belongs to whoever takes it; it is deleted through its virtual destructor.
template <class T> struct SettingsNotification : Message::Types::Message<T>
{
    SettingsNotification(const T* record, Korrin::Proc::Settings* settings)
        : Message::Types::Message<T> { record }
        , settings(settings)
    { }
    Korrin::Proc::Settings* settings;
};

} // namespace Model
