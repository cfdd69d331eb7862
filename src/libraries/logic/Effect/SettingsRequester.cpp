/*
 * Fetches the settings record of one effect within the constructor, which must subscribe before it
 * publishes: the answer arrives during publish.
 */
#include "logic/Effect/SettingsRequester.h"

#include "Korrin/Proc/Settings.h"

namespace Effect {

SettingsRequester::SettingsRequester(const Object* effect)
    : Message::Details::Agent("Effect::SettingsRequester", true)
{
    subscribe(effect);
    publish(Details::SettingsRequest(effect));
}

// Defined here because deleting the record needs the complete Settings type, which the header only
// declares.
SettingsRequester::~SettingsRequester() = default;

void SettingsRequester::notify(const Details::SettingsNotification& answer)
{
    record.reset(answer.settings);
}

} // namespace Effect
