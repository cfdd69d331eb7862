#pragma once

#include "Korrin/Core/Localization.h"

#include <QString>

#include <string>

namespace Translator {

// The display text of a model translation key (the tag or description of a transition or title preset, a collection
// category) in the "editorModel" domain; a key without a translation reads as itself.
inline QString translate(const std::string& key)
{
    const std::string text = Korrin::Core::GetLocalizationManagerForDomain("editorModel")->Translate(key);
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

} // namespace Translator
