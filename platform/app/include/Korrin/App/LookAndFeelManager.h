#pragma once

#include "Korrin/ioPath.h"

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QTranslator;

namespace Korrin {
namespace App {

struct ILookAndFeelManager
{
    static const std::string ROOT; // "resources"
    static const std::string LOCALES; // "locales"
    static const std::string locale; // settings key "locale"
    static const std::string theme; // settings key "theme"
    static const std::string localeUnknown; // "unknown": let the manager choose
    // Catalogues of the framework itself, of its utilities and of the update check.
    static const std::string CATALOGUE_FRAMEWORK;
    static const std::string CATALOGUE_FRAMEWORK_UTIL;
    static const std::string CATALOGUE_UPDATE;
};

// Language and theme of the user interface. Locales are the folders under <resources>/resources/locales; each holds
// the Qt catalogues "<name>.qm" of the listed catalogues (a missing one is skipped: English needs none) and the
// localization domains of the core. Themes are <resources>/resources/themes/<name>/style.qss. GUI thread only.
class LookAndFeelManager
{
public:
    // themeNameKey names the customization value that may choose another theme than the one applied.
    LookAndFeelManager(
        const Korrin::ioPath& resources, const std::string& themeNameKey, const std::list<std::string>& catalogues);
    ~LookAndFeelManager();

    // Installs the catalogues of locale (localeUnknown: the system's locale when it is available, else English) and
    // loads the theme's style sheet. False when the locale or the theme had to fall back.
    bool ApplyLocaleAndTheme(const std::string& locale, const std::string& theme);

    std::string GetCurrentLocale() const { return m_locale; }
    std::string GetCurrentTheme() const { return m_theme; }
    std::string GetStyleSheet() const { return m_styleSheet; }

    // The available locales: key and display name, sorted by key.
    std::vector<std::pair<std::string, std::string>> GetAvailableLocales() const;

private:
    std::string localesFolder() const;
    bool isAvailable(const std::string& locale) const;
    std::string chooseLocale(const std::string& requested) const;
    void installCatalogues();
    void removeCatalogues();

    Korrin::ioPath m_resources;
    std::string m_themeNameKey;
    std::list<std::string> m_catalogues;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    std::string m_locale = ILookAndFeelManager::localeUnknown;
    std::string m_theme;
    std::string m_styleSheet;
};

} // namespace App
} // namespace Korrin
