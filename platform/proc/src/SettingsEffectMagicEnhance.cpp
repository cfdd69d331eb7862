#include "Korrin/Proc/SettingsEffectMagicEnhance.h"

namespace Korrin {
namespace Proc {

const std::string SettingsEffectMagicEnhance::CLASS_ID = "effect.magic_enhance";

} // namespace Proc
} // namespace Korrin
