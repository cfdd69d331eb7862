// Overlay::OverlayPresetProvider: describes one built-in title: its items, the script that animates them and the
// script's speed. Owns the preset record it builds; the title collection keeps the record's address, so a provider
// lives as long as the collection may read the record (the registration's providers live until the program ends).
// Answers and sends no message; the title registration reads it on the GUI thread.
#pragma once

#include "Overlay/Preset.h"

#include <QList>

#include <string>

namespace Overlay {

class OverlayPresetProvider
{
public:
    OverlayPresetProvider() = default;
    OverlayPresetProvider(const OverlayPresetProvider&) = delete;
    OverlayPresetProvider& operator=(const OverlayPresetProvider&) = delete;
    virtual ~OverlayPresetProvider();

    // Built afresh on every call: the stock SVG pictures are read again.
    virtual QList<Item> items() const = 0;
    virtual std::string scriptId() const = 0;
    virtual double scriptSpeed() const = 0;

    // Fills the record from the three descriptions and the keys, appending the items after any it already holds.
    Preset* preset();

    std::string tag; // name key of the preset
    std::string description; // description key

private:
    Preset m_preset;
};

} // namespace Overlay
