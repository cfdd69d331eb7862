/*
 * Chooses the locale and theme and loads what belongs to them from the resources folder.
 * ApplyLocaleAndTheme is the entry point: it settles m_locale, swaps the installed translators,
 * tells the localization manager, then reads the theme's style sheet into m_styleSheet. Locale and
 * theme names are tested as plain folder names before a path is built from them. The translators
 * are owned here while the application uses them, so they are uninstalled before they are freed.
 */
#include "Korrin/App/LookAndFeelManager.h"

#include "Korrin/App/Application.h"
#include "Korrin/App/CustomizationManager.h"
#include "Korrin/Core/Localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <glog/logging.h>

namespace Korrin {
namespace App {

const std::string ILookAndFeelManager::ROOT = "resources";
const std::string ILookAndFeelManager::LOCALES = "locales";
const std::string ILookAndFeelManager::locale = "locale";
const std::string ILookAndFeelManager::theme = "theme";
const std::string ILookAndFeelManager::localeUnknown = "unknown";
const std::string ILookAndFeelManager::CATALOGUE_FRAMEWORK = "KorrinApp";
const std::string ILookAndFeelManager::CATALOGUE_FRAMEWORK_UTIL = "KorrinAppUtil";
const std::string ILookAndFeelManager::CATALOGUE_UPDATE = "KorrinUpdate";

namespace {

// Returned by chooseLocale as the last resort, without a check that its folder exists.
const char* const FallbackLocale = "en";
const char* const QtCatalogue = "qt";

QString text(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), int(utf8.size()));
}

std::string utf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// A locale name from outside (settings) must name a folder below locales, never a path.
bool isPlainName(const std::string& name)
{
    // "de_DE" passes; "../de" fails on the slash, ".." on its own test.
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

} // namespace

LookAndFeelManager::LookAndFeelManager(
    const Korrin::ioPath& resources, const std::string& themeNameKey, const std::list<std::string>& catalogues)
    : m_resources(resources)
    , m_themeNameKey(themeNameKey)
    , m_catalogues(catalogues)
{ }

LookAndFeelManager::~LookAndFeelManager()
{
    removeCatalogues();
}

std::string LookAndFeelManager::localesFolder() const
{
    return (m_resources / ILookAndFeelManager::ROOT / ILookAndFeelManager::LOCALES).utf8string();
}

bool LookAndFeelManager::isAvailable(const std::string& locale) const
{
    return isPlainName(locale) && QDir(text(localesFolder()) + QLatin1Char('/') + text(locale)).exists();
}

// Tries the request, the full system name, its language part, then the fallback. With the system
// at "de_DE" and only a folder "de" present, "unknown" gives "de".
std::string LookAndFeelManager::chooseLocale(const std::string& requested) const
{
    if (requested != ILookAndFeelManager::localeUnknown && isAvailable(requested))
        return requested;
    const QString system = QLocale::system().name(); // "de_DE"
    for (const QString& candidate : { system, system.section(QLatin1Char('_'), 0, 0) })
        if (isAvailable(utf8(candidate)))
            return utf8(candidate);
    return FallbackLocale;
}

// Returns true only if the theme's sheet was opened and the locale is the one asked for. Asking
// for "fr" without such a folder still applies a substitute but returns false; "unknown" accepts
// whichever locale was chosen.
bool LookAndFeelManager::ApplyLocaleAndTheme(const std::string& locale, const std::string& theme)
{
    m_locale = chooseLocale(locale);
    // Needs m_locale, which names the folder to load from.
    installCatalogues();
    Core::GetLocalizationManager()->SetLocale(m_locale);

    m_theme = theme;
    auto* application = qobject_cast<Application*>(QCoreApplication::instance());
    if (application && application->GetCustomizationManager())
        application->GetCustomizationManager()->GetValue(m_themeNameKey, m_theme);
    // Tested after the customization lookup, so the name that finally stands in m_theme is the one
    // checked.
    bool themeFound = isPlainName(m_theme);
    // A theme that cannot be read leaves an empty sheet, not the previous theme's.
    m_styleSheet.clear();
    if (themeFound) {
        QFile sheet(text((m_resources / ILookAndFeelManager::ROOT / "themes" / m_theme / "style.qss").utf8string()));
        themeFound = sheet.open(QIODevice::ReadOnly);
        if (themeFound)
            m_styleSheet = sheet.readAll().toStdString();
    }
    if (!themeFound)
        LOG(ERROR) << "Theme \"" << m_theme << "\" not found under " << m_resources.utf8string();
    return themeFound && (locale == ILookAndFeelManager::localeUnknown || locale == m_locale);
}

// Qt searches the translator installed last first, so a later name in m_catalogues wins over an
// earlier one. A catalogue that does not load is skipped.
void LookAndFeelManager::installCatalogues()
{
    removeCatalogues();
    const QString folder = text(localesFolder()) + QLatin1Char('/') + text(m_locale);
    for (const std::string& name : m_catalogues) {
        auto translator = std::make_unique<QTranslator>();
        bool loaded = translator->load(text(name), folder);
        // Qt's own texts may be missing from the locale folder; for "de" this then loads "qt_de"
        // from the Qt installation.
        if (!loaded && name == QtCatalogue)
            loaded = translator->load(
                QStringLiteral("qt_") + text(m_locale), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
        if (!loaded)
            continue;
        // Installing sends LanguageChange, so open forms retranslate.
        QCoreApplication::installTranslator(translator.get());
        // Moving the pointer leaves the translator at its address, which the application now
        // holds.
        m_translators.push_back(std::move(translator));
    }
}

void LookAndFeelManager::removeCatalogues()
{
    // The manager may outlive the application object; then there is nothing to uninstall from.
    if (QCoreApplication::instance())
        for (const auto& translator : m_translators)
            QCoreApplication::removeTranslator(translator.get());
    m_translators.clear();
}

std::vector<std::pair<std::string, std::string>> LookAndFeelManager::GetAvailableLocales() const
{
    std::vector<std::pair<std::string, std::string>> locales;
    const auto languages = Core::GetLocalizationManagerForDomain("languages");
    // Sorted by folder name, so the result follows the keys and not the display names.
    const QStringList folders = QDir(text(localesFolder())).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& folder : folders) {
        const std::string key = utf8(folder);
        std::string name = languages->Translate(key); // the key itself when the catalogue has no name for it
        // Without a translated name the language's own name is used, "Deutsch" for "de"; where Qt
        // has none, the key stays.
        if (name == key && !QLocale(folder).nativeLanguageName().isEmpty())
            name = utf8(QLocale(folder).nativeLanguageName());
        locales.emplace_back(key, name);
    }
    return locales;
}

} // namespace App
} // namespace Korrin
