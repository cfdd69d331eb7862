/*
 * Starts the effect part: a function-local static makes the settings factory on the first call;
 * registerEffects does nothing.
 */
#include "logic/Effect/Registrator.h"

#include "logic/Effect/SettingsFactory.h"

namespace Effect {

Registrator& Registrator::instance()
{
    static Registrator registrator;
    return registrator;
}

void Registrator::registerEffects() { }

void Register()
{
    static SettingsFactory factory;
    Registrator::instance().registerEffects();
}

} // namespace Effect
