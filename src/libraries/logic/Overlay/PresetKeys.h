#pragma once

// The keys of the built-in titles: the three category keys, and for each preset its name key (which also names its
// preview ":/overlays/<key>") and its description key, "Desc " followed by the name key. The collection translates
// them into the texts the user sees.

#include <string>

namespace Overlay {

inline const std::string ALL = "category_all";
inline const std::string BASIC = "category_basic";
inline const std::string ARTISTIC = "category_artistic";

namespace Presets {

#define SPLICERLY_TITLE_PRESET_KEYS(Name)                                                                              \
    inline const std::string Preset##Name = #Name;                                                                     \
    inline const std::string Preset##Name##_Desc = "Desc " #Name;

SPLICERLY_TITLE_PRESET_KEYS(Frame)
SPLICERLY_TITLE_PRESET_KEYS(HeartLabel)
SPLICERLY_TITLE_PRESET_KEYS(DoodleFriendship)
SPLICERLY_TITLE_PRESET_KEYS(RibbonTheEnd)
SPLICERLY_TITLE_PRESET_KEYS(LabelGeometric)
SPLICERLY_TITLE_PRESET_KEYS(RibbonAndStars)
SPLICERLY_TITLE_PRESET_KEYS(SimpleStars)
SPLICERLY_TITLE_PRESET_KEYS(SunLabel)
SPLICERLY_TITLE_PRESET_KEYS(Line)
SPLICERLY_TITLE_PRESET_KEYS(TvExperts)
SPLICERLY_TITLE_PRESET_KEYS(FadeInOut)
SPLICERLY_TITLE_PRESET_KEYS(TwoLines)
SPLICERLY_TITLE_PRESET_KEYS(RollDown)
SPLICERLY_TITLE_PRESET_KEYS(RollUp)
SPLICERLY_TITLE_PRESET_KEYS(RollLeft)
SPLICERLY_TITLE_PRESET_KEYS(RollRight)
SPLICERLY_TITLE_PRESET_KEYS(Credits)
SPLICERLY_TITLE_PRESET_KEYS(Overlap)
SPLICERLY_TITLE_PRESET_KEYS(Drifting)
SPLICERLY_TITLE_PRESET_KEYS(Typewriter)
SPLICERLY_TITLE_PRESET_KEYS(ZoomOut)
SPLICERLY_TITLE_PRESET_KEYS(ZoomIn)
SPLICERLY_TITLE_PRESET_KEYS(SimpleText)

#undef SPLICERLY_TITLE_PRESET_KEYS

} // namespace Presets
} // namespace Overlay
