#pragma once

// Asks for the settings record of one transition the way the composition does: subscribes to the transition, then
// publishes the request; every reply arrives before the constructor returns, and the requester keeps the records.

#include "Message/Publisher.h"
#include "Message/Subscriber.h"
#include "Transition/SettingsMessages.h"

#include "Korrin/Proc/Settings.h"

#include <memory>
#include <vector>

namespace TransitionTest {

class SettingsRequester : public Message::Publisher<Transition::Details::SettingsRequest>,
                          public Message::Subscriber<Transition::Details::SettingsNotification>
{
public:
    explicit SettingsRequester(const Transition::Object* transition)
        : Message::Details::Agent("SettingsRequester")
    {
        subscribe(transition);
        publish(Transition::Details::SettingsRequest(transition));
    }

    void notify(const Transition::Details::SettingsNotification& reply) override
    {
        records.emplace_back(reply.settings);
    }

    // The one record of the reply, or null without a reply.
    const Korrin::Proc::Settings* record() const { return records.size() == 1 ? records.front().get() : nullptr; }

    std::vector<std::unique_ptr<Korrin::Proc::Settings>> records;
};

} // namespace TransitionTest
