/*
 * Answers questions about the program's branding from the customization manager of the running
 * application object. The free functions look that object up at each call and fall back to an
 * empty title or the built-in support link while it or its manager is absent, so they can be
 * called early.
 */
#include "settings/Customization.h"

#include "Korrin/App/Application.h"
#include "Korrin/App/LookAndFeelManager.h"
#include "Korrin/Util/StringConversions.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>

#include <string>

namespace {

Korrin::App::Application* application()
{
    return qobject_cast<Korrin::App::Application*>(QCoreApplication::instance());
}

const std::string builtInSupportMailLink = "mailto:" SPLICERLY_SUPPORT_MAIL;

} // namespace

CustomizationManagerEditor::CustomizationManagerEditor(int& argc, char** argv)
    : CustomizationManager(argc, argv)
{ }

QPixmap CustomizationManagerEditor::GetApplicationIcon() const
{
    // A missing or empty entry gives a null pixmap instead of a path that names only the folder.
    const QString icon = Korrin::Util::Utf8ToQString(GetValueWithDefault("APP_ICON", std::string()));
    if (icon.isEmpty())
        return QPixmap();
    return QPixmap(QDir(Korrin::Util::Utf8ToQString(GetConfigRoot())).filePath(icon));
}

Korrin::ioPath CustomizationManagerEditor::GetCustomSettingsFileName() const
{
    return Korrin::ioPath("SplicerlyCustom.ini");
}

namespace Customization {

QString applicationName()
{
    static QMap<std::string, QString> localizedNameCache;
    // Returning before the cache is touched keeps the empty name of an unready application from
    // being stored for the run.
    Korrin::App::Application* app = application();
    if (!app || !app->GetCustomizationManager())
        return QString();
    // Without a look-and-feel manager the title is cached under the empty locale, apart from the
    // entries of named locales.
    const std::string locale
        = app->m_lookAndFeelManager ? app->m_lookAndFeelManager->GetCurrentLocale() : std::string();
    if (!localizedNameCache.contains(locale))
        localizedNameCache.insert(
            locale, Korrin::Util::Utf8ToQString(app->GetCustomizationManager()->GetApplicationTitle()));
    return localizedNameCache.value(locale);
}

QString supportMailLink()
{
    Korrin::App::Application* app = application();
    if (!app || !app->GetCustomizationManager())
        return Korrin::Util::Utf8ToQString(builtInSupportMailLink);
    // The built-in link serves twice: above when there is no manager, here as the default for a
    // missing value.
    return Korrin::Util::Utf8ToQString(app->GetCustomizationManager()->GetValueWithDefault(
        Korrin::App::CustomizationManager::SUPPORT_MAIL, builtInSupportMailLink));
}

QString supportMail()
{
    return supportMailLink().remove(QStringLiteral("mailto:"), Qt::CaseSensitive);
}

} // namespace Customization
