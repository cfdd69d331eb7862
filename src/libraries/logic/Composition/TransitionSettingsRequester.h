// Transition::SettingsRequester: asks, by message, for the processing settings record of one transition and keeps it.
//
// The constructor subscribes to the transition alone and publishes the request; the settings factory answers inside
// that publication, so `settings` is set (or stays null: no kind for the transition's id) when the constructor
// returns. The requester owns the record and deletes it when destroyed. Lives for one covered overlap of a rebuild;
// only one requester per transition may live at a time. GUI thread only.
#pragma once

#include "Message/Publisher.h"
#include "Message/Subscriber.h"
#include "Transition/SettingsMessages.h"

namespace Transition {

class SettingsRequester : public Message::Subscriber<Details::SettingsNotification>,
                          public Message::Publisher<Details::SettingsRequest>
{
public:
    explicit SettingsRequester(const Object* transition);
    ~SettingsRequester();
    SettingsRequester(const SettingsRequester&) = delete;
    SettingsRequester& operator=(const SettingsRequester&) = delete;

    void notify(const Details::SettingsNotification& notification) override;

    Korrin::Proc::Settings* settings = nullptr;
};

} // namespace Transition
