// Turns pictures clockwise by quarter turns.
#pragma once

#include "Korrin/Proc/Settings.h"

#include <string>

namespace Korrin {
namespace Proc {

class SettingsEffectTranspose : public Settings
{
public:
    static const std::string CLASS_ID; // "effect.transpose"
    std::string GetClassId() const override { return CLASS_ID; }

    void AddAngle90() { ++m_quarterTurns; } // one more 90 degrees clockwise
    int GetQuarterTurns() const { return m_quarterTurns; }

private:
    int m_quarterTurns = 0;
};

} // namespace Proc
} // namespace Korrin
