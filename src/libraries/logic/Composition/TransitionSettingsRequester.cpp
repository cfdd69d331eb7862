#include "logic/Composition/TransitionSettingsRequester.h"

#include "Korrin/Proc/Settings.h"

namespace Transition {

SettingsRequester::SettingsRequester(const Object* transition)
    : Message::Details::Agent("Transition::SettingsRequester", true)
{
    subscribe(transition);
    publish(Details::SettingsRequest(transition));
}

SettingsRequester::~SettingsRequester()
{
    delete settings;
}

void SettingsRequester::notify(const Details::SettingsNotification& notification)
{
    // Delivery is limited to the requester's transition, and the factory answers once. Should a second record come
    // all the same, the first is not leaked.
    delete settings;
    settings = notification.settings;
}

} // namespace Transition
