// Effect::SettingsRequester: asks the effect settings factory for the processing settings record of one effect.
// Made on the caller's stack: its constructor publishes the request, and the answer (if the effect has a record at
// all) is there when the constructor returns. It owns the record and deletes it when it goes. GUI thread only.
#pragma once

#include "Effect/SettingsMessages.h"
#include "Message/Publisher.h"
#include "Message/Subscriber.h"

#include <memory>

namespace Korrin::Proc {
class Settings;
}

namespace Effect {

class SettingsRequester : public Message::Subscriber<Details::SettingsNotification>,
                          public Message::Publisher<Details::SettingsRequest>
{
public:
    explicit SettingsRequester(const Object* effect);
    ~SettingsRequester();
    SettingsRequester(const SettingsRequester&) = delete;
    SettingsRequester& operator=(const SettingsRequester&) = delete;

    // The record of the answer, null when nobody answered.
    const Korrin::Proc::Settings* settings() const { return record.get(); }

    void notify(const Details::SettingsNotification& answer) override;

private:
    std::unique_ptr<Korrin::Proc::Settings> record;
};

} // namespace Effect
