// The automatic picture enhancement: contrast and saturation stretched by a level, and the white balance corrected.
#pragma once

#include "Korrin/Proc/Settings.h"

#include <string>

namespace Korrin {
namespace Proc {

class SettingsEffectMagicEnhance : public Settings
{
public:
    static const std::string CLASS_ID; // "effect.magic_enhance"
    std::string GetClassId() const override { return CLASS_ID; }

    int contrastLevel = 0; // 0 leaves the contrast alone; 1 and 2 stretch it more and more
    int saturationLevel = 0; // 0 leaves the saturation alone; 1 and 2 raise it more and more
    int whiteBalance = 0; // 1 corrects the white balance, 0 leaves it
};

} // namespace Proc
} // namespace Korrin
