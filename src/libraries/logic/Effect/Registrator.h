#pragma once

namespace Effect {

// Registers the stock effects into their collection. There are none yet: the automatic enhancement is switched on
// per clip, not picked from a collection.
class Registrator
{
public:
    static Registrator& instance();

    void registerEffects();

private:
    Registrator() = default;
};

// Called once at start-up, after Transition::Register(): makes the effect settings factory (it lives until the
// program ends), then registers the stock effects.
void Register();

} // namespace Effect
