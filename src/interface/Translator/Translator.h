#pragma once

#include <QString>

#include <string>

namespace Translator {

// The display text of a model translation key (the tag or description of a transition or title preset, a collection
// category) in the "editorModel" domain. Until the localization catalogues are wired in, a key reads as itself.
inline QString translate(const std::string& key)
{
    return QString::fromStdString(key);
}

} // namespace Translator
