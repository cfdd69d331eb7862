/*
 * Reads an INI file into a flat map of UTF-8 strings and answers requests for names, titles and
 * web addresses from it, falling back to defaults. InitSettings() has to run before the file's
 * values count, and the locale set by SetCurrentLocale() selects the localized keys.
 * UpdateControls() carries the icon and the custom title over to existing windows.
 */
#include "Korrin/App/CustomizationManager.h"

#include "Korrin/App/Resources.h"
#include "Korrin/Util/StringConversions.h"

#include <QFileInfo>
#include <QIcon>
#include <QSettings>
#include <QWidget>

#include <glog/logging.h>

namespace Korrin {
namespace App {

const std::string CustomizationManager::SUPPORT_MAIL = "SUPPORT_MAIL";

namespace {

// QSettings puts the section name before the key, so HOMEPAGE_URL in the section [urls] is stored
// as "urls/HOMEPAGE_URL".
const char* const UrlGroup = "urls/";

std::string utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

} // namespace

CustomizationManager::CustomizationManager(int&, char**) { }

CustomizationManager::~CustomizationManager() = default;

void CustomizationManager::InitSettings()
{
    Korrin::ioPath file = GetCustomSettingsFileName();
    if (file.empty())
        return;
    // A relative name is taken from the installation's resources, not from the working directory.
    if (!file.native().is_absolute())
        file = GetPathToResources() / "resources" / file;
    const QString path = QString::fromStdString(file.utf8string());
    // Set before the file is checked, so the folder is known even when the file is missing.
    m_configRoot = utf8(QFileInfo(path).absolutePath());
    if (!QFileInfo(path).isFile()) {
        LOG(WARNING) << "No customization file at " << file.utf8string() << "; using the built-in values";
        return;
    }
    QSettings ini(path, QSettings::IniFormat);
    // Without this, Qt 5 reads INI files as Latin-1 and garbles other characters.
    ini.setIniCodec("UTF-8");
    // Cleared only once a file is found: a repeated call drops keys that have left the file, but
    // keeps the old values if the file is gone.
    m_values.clear();
    for (const QString& key : ini.allKeys()) {
        // An unquoted comma makes QSettings read a list; the customization means the text as written.
        const QVariant value = ini.value(key);
        m_values[utf8(key)]
            = utf8(value.type() == QVariant::StringList ? value.toStringList().join(", ") : value.toString());
    }
}

std::string CustomizationManager::GetProductIdentifier()
{
    return "Splicerly";
}

std::string CustomizationManager::GetProductVersionMajor(const std::string& version)
{
    const std::string full = version.empty() ? std::string(SPLICERLY_VERSION) : version;
    // "5.2.1" gives "5"; without a dot, find() returns npos and the whole text is kept.
    return full.substr(0, full.find('.'));
}

std::string CustomizationManager::GetProductSettingsPath() const
{
    return GetValueWithDefault("PRODUCT_SETTINGS_PATH", std::string());
}

bool CustomizationManager::GetValue(const std::string& key, std::string& value) const
{
    const auto found = m_values.find(key);
    // The output is left untouched on a miss; GetValueWithDefault() relies on this to keep its
    // default. A key present with an empty value is a hit and replaces the default.
    if (found == m_values.end())
        return false;
    value = found->second;
    return true;
}

std::string CustomizationManager::GetValueWithDefault(const std::string& key, const std::string& defaultValue) const
{
    std::string value = defaultValue;
    GetValue(key, value);
    return value;
}

std::string CustomizationManager::GetUrlTemplate(const std::string& keyName) const
{
    return GetValueWithDefault(UrlGroup + keyName, std::string());
}

void CustomizationManager::SetCurrentLocale(const std::string& locale)
{
    m_locale = locale;
}

std::string CustomizationManager::GetCurrentLocale() const
{
    return m_locale;
}

std::string CustomizationManager::GetOrganizationName() const
{
    return GetValueWithDefault("ORGANIZATION_NAME", "Korrin");
}

std::string CustomizationManager::GetProductName(bool localized) const
{
    const std::string name = GetValueWithDefault("PRODUCT_NAME", GetProductIdentifier());
    // For locale "de" the order is PRODUCT_NAME_de, PRODUCT_NAME, then the product identifier.
    return localized ? GetValueWithDefault("PRODUCT_NAME_" + m_locale, name) : name;
}

std::string CustomizationManager::GetApplicationTitle() const
{
    // The same order as for the name, with the localized product name as the last resort.
    return GetValueWithDefault("APP_TITLE_" + m_locale, GetValueWithDefault("APP_TITLE", GetProductName(true)));
}

std::string CustomizationManager::GetAppCustomTitle() const
{
    return GetValueWithDefault("APP_CUSTOM_TITLE", std::string());
}

std::string CustomizationManager::GetConfigRoot() const
{
    return m_configRoot;
}

void CustomizationManager::UpdateControls(QObject* root)
{
    auto* widget = qobject_cast<QWidget*>(root);
    if (!widget)
        return;
    const QPixmap icon = GetApplicationIcon();
    const QString customTitle = Util::Utf8ToQString(GetAppCustomTitle());
    const QString productName = Util::Utf8ToQString(GetProductName(false));
    QList<QWidget*> windows { widget };
    // The search covers all descendants, because dialogs owned by nested widgets are windows of
    // their own. The root is handled even when it is not a window.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (child->isWindow())
            windows << child;
    }
    for (QWidget* window : windows) {
        if (!icon.isNull())
            window->setWindowIcon(QIcon(icon));
        QString title = window->windowTitle();
        // An empty product name is contained in every title, so it must be ruled out before
        // replacing.
        if (!customTitle.isEmpty() && !productName.isEmpty() && title.contains(productName))
            window->setWindowTitle(title.replace(productName, customTitle));
    }
}

QPixmap CustomizationManager::GetApplicationIcon() const
{
    // A null pixmap makes UpdateControls() leave the window icons alone.
    return QPixmap();
}

Korrin::ioPath CustomizationManager::GetCustomSettingsFileName() const
{
    // With an empty name InitSettings() returns before reading anything.
    return Korrin::ioPath();
}

} // namespace App
} // namespace Korrin
