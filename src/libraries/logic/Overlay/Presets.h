/*
 * Declares one provider class for each built-in title, all of the same shape, through a macro. A
 * class adds no data: it only answers with its items, its script id and its script speed, while
 * the registrator fills in the key and description it inherits.
 */
#pragma once

// The 23 built-in titles. The first ten are artistic: stock SVG pictures with text, each animated by a script of its
// own name. The other thirteen are text only.

#include "logic/Overlay/OverlayPresetProvider.h"

namespace Overlay {

// A new title needs its name in this list, a pair of keys in PresetKeys, a script line and an
// items() body in Presets.cpp, and an entry in the registrator's table.
#define SPLICERLY_TITLE_PRESET(Name)                                                                                   \
    class Preset##Name : public OverlayPresetProvider                                                                  \
    {                                                                                                                  \
    public:                                                                                                            \
        QList<Item> items() const override;                                                                            \
        std::string scriptId() const override;                                                                         \
        double scriptSpeed() const override;                                                                           \
    };

// The order of this list has no effect at run time; the registrator's table sets the order in
// which titles are registered.
SPLICERLY_TITLE_PRESET(Frame)
SPLICERLY_TITLE_PRESET(HeartLabel)
SPLICERLY_TITLE_PRESET(DoodleFriendship)
SPLICERLY_TITLE_PRESET(RibbonTheEnd)
SPLICERLY_TITLE_PRESET(LabelGeometric)
SPLICERLY_TITLE_PRESET(RibbonAndStars)
SPLICERLY_TITLE_PRESET(SimpleStars)
SPLICERLY_TITLE_PRESET(SunLabel)
SPLICERLY_TITLE_PRESET(Line)
SPLICERLY_TITLE_PRESET(TvExperts)
SPLICERLY_TITLE_PRESET(FadeInOut)
SPLICERLY_TITLE_PRESET(TwoLines)
SPLICERLY_TITLE_PRESET(RollDown)
SPLICERLY_TITLE_PRESET(RollUp)
SPLICERLY_TITLE_PRESET(RollLeft)
SPLICERLY_TITLE_PRESET(RollRight)
SPLICERLY_TITLE_PRESET(Credits)
SPLICERLY_TITLE_PRESET(Overlap)
SPLICERLY_TITLE_PRESET(Drifting)
SPLICERLY_TITLE_PRESET(Typewriter)
SPLICERLY_TITLE_PRESET(ZoomOut)
SPLICERLY_TITLE_PRESET(ZoomIn)
SPLICERLY_TITLE_PRESET(SimpleText)

#undef SPLICERLY_TITLE_PRESET

} // namespace Overlay
