#pragma once

#include "Effect/SettingsMessages.h"
#include "Message/Publisher.h"
#include "Message/Subscriber.h"

namespace Effect {

// Turns the effects of clips into settings records of the processing library. The one effect with a record is the
// automatic enhancement (`id` 1): each settings request about it is answered at once with a new enhancement record.
// Any other `id` gets no reply; neither does an effect with `id` 1 that is no AutoEnhance (one ERROR line).
class SettingsFactory : public Message::Publisher<Details::SettingsNotification>,
                        public Message::Subscriber<Details::SettingsRequest>
{
public:
    SettingsFactory();

    void notify(const Details::SettingsRequest& request) override;
};

} // namespace Effect
