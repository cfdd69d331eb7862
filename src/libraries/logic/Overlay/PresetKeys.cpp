/*
 * Gives each key constant its text. A single macro derives both strings of a preset from one word,
 * so a key always reads the same as the constant that holds it.
 */
#include "logic/Overlay/PresetKeys.h"

namespace Overlay {

const std::string ALL = "category_all";
const std::string BASIC = "category_basic";
const std::string ARTISTIC = "category_artistic";

namespace Presets {

// The # operator turns the argument into a literal and ## glues it into an identifier, so Frame
// yields PresetFrame = "Frame" and PresetFrame_Desc = "Desc Frame". The two neighbouring literals
// in the second line are joined during compilation.
#define SPLICERLY_TITLE_PRESET_KEYS(Name)                                                                              \
    const std::string Preset##Name = #Name;                                                                            \
    const std::string Preset##Name##_Desc = "Desc " #Name;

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
