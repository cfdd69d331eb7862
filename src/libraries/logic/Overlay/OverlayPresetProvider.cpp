/*
 * Builds a title's preset record from the subclass's virtual answers and the two public keys.
 */
#include "logic/Overlay/OverlayPresetProvider.h"

namespace Overlay {

OverlayPresetProvider::~OverlayPresetProvider() = default;

Preset* OverlayPresetProvider::preset()
{
    m_preset.scriptId = scriptId();
    m_preset.scriptSpeed = scriptSpeed();
    m_preset.tag = tag;
    m_preset.description = description;
    for (const Item& item : items())
        m_preset.items.push_back(item);
    // The address is the same on every call, so a later call alters what earlier callers see.
    return &m_preset;
}

} // namespace Overlay
