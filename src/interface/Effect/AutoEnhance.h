#pragma once

#include "Effect/VideoEffect.h"

namespace Effect {

// The automatic picture enhancement of a clip: a combined enhancement and automatic contrast, saturation and white
// balance, each switched on or off.
class AutoEnhance : public VideoEffect
{
    SPLICERLY_ARCHIVED(AutoEnhance, "AutoEnhance")

public:
    static constexpr unsigned int ID = 1;

    AutoEnhance()
    {
        id = ID;
        tag = "effect_auto_enhance";
    }

    bool magicEnhance = false;
    bool autoContrast = false;
    bool autoSaturation = false;
    bool autoWhiteBalance = false;
};

template <class Archive> void AutoEnhance::InteractionWithArchive(Archive& archive)
{
    Types::Archived::base<VideoEffect>(archive, *this);
    Types::Archived::field(archive, "magicEnhance", magicEnhance);
    Types::Archived::field(archive, "autoContrast", autoContrast);
    Types::Archived::field(archive, "autoSaturation", autoSaturation);
    Types::Archived::field(archive, "autoWhiteBalance", autoWhiteBalance);
}

} // namespace Effect

SPLICERLY_REGISTER_ARCHIVED(Effect::AutoEnhance)
