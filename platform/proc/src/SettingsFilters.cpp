/*
 * Defines the ids by which filter, generator and transpose settings are told apart.
 */
#include "Korrin/Proc/SettingsFilters.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/SettingsEffectTranspose.h"

namespace Korrin {
namespace Proc {

const std::string SettingsFilterFrameRate::CLASS_ID = "framerate";
// Copies the string defined just above, so the two must keep this order: statics in one source
// file are initialized from top to bottom.
const std::string IFilterFrameRate::CLASS_ID = SettingsFilterFrameRate::CLASS_ID;
const Core::Ratio SettingsFilterFrameRate::MARK_USE_ORIGINAL_FRAMERATE = Core::Ratio { 0, 0 };
const std::string SettingsFilterSpeedUp::CLASS_ID = "filter.speedup";
const std::string SettingsFilterAudioVolume::CLASS_ID = "filter.volume";
const std::string SettingsAudioGenerator::CLASS_ID = "generator.audio";
const std::string SettingsEffectTranspose::CLASS_ID = "effect.transpose";

} // namespace Proc
} // namespace Korrin
