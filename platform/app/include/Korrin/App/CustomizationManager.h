#pragma once

#include "Korrin/ioPath.h"

#include <QPixmap>

#include <map>
#include <string>

namespace Korrin {
namespace App {

// The product's customization: names, icon, instance id, support address and web addresses, read once from an INI
// file by InitSettings() and immutable afterwards (so processing threads may read it). Keys of the file's general
// section are read by their name, web addresses from its [urls] section by their URL key name. Only the current
// locale changes later, on the GUI thread.
class CustomizationManager
{
public:
    CustomizationManager(int& argc, char** argv);
    virtual ~CustomizationManager();

    // Reads the file named by GetCustomSettingsFileName(); a relative name lies in the resources folder.
    void InitSettings();

    static std::string GetProductIdentifier();
    // The major version of version, or of this build when version is empty.
    static std::string GetProductVersionMajor(const std::string& version);

    // Name of the settings store shared by all versions; empty when the customization names none.
    virtual std::string GetProductSettingsPath() const;

    // Replaces value only when the customization has the key; true then.
    bool GetValue(const std::string& key, std::string& value) const;
    std::string GetValueWithDefault(const std::string& key, const std::string& defaultValue) const;
    // The address template of a URL key name ("HELP_URL_menu"); empty when none is configured.
    std::string GetUrlTemplate(const std::string& keyName) const;

    void SetCurrentLocale(const std::string& locale);
    std::string GetCurrentLocale() const;

    std::string GetOrganizationName() const;
    std::string GetProductName(bool localized) const;
    // The title in the current locale ("APP_TITLE_<locale>", else "APP_TITLE", else the product name).
    std::string GetApplicationTitle() const;
    std::string GetAppCustomTitle() const;
    // The folder of the customization file.
    std::string GetConfigRoot() const;

    // Adapts the windows of a widget tree (the root and every window below it) to the customization: its icon, and
    // its custom title in place of the product name in window titles. Nothing else; nothing the file does not set.
    void UpdateControls(QObject* root);

    virtual QPixmap GetApplicationIcon() const;
    virtual Korrin::ioPath GetCustomSettingsFileName() const;

    static const std::string SUPPORT_MAIL;

private:
    std::map<std::string, std::string> m_values;
    std::string m_configRoot;
    std::string m_locale;
};

} // namespace App
} // namespace Korrin
