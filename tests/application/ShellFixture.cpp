// The shell's test fixture: a resources folder and a settings home of the process's own.
#include "ShellFixture.h"

#include "Application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// Points to a static object inside prepare() and does not own it. It is null until prepare() runs,
// so nothing that uses the folder may be called earlier.
QTemporaryDir* root = nullptr;
QString id;

// The parent folders are made first because QFile does not create them. Truncating keeps the tail
// of a longer earlier version out of the file.
void writeFile(const QString& relative, const QByteArray& content)
{
    const QString path = root->path() + "/resources/" + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
}

} // namespace

namespace ShellFixture {

QString resourcesRoot()
{
    return root->path();
}

QString instanceId()
{
    return id;
}

// Replaces the whole file, so content must repeat each line that should stay, the instance id
// included.
void writeCustomization(const QByteArray& content)
{
    writeFile("SplicerlyCustom.ini", content);
}

QByteArray defaultCustomization()
{
    return "SINGLE_INSTANCE_ID=" + id.toUtf8()
        + "\n"
          "ORGANIZATION_NAME=Korrin\n"
          "PRODUCT_NAME=Splicerly\n"
          "APP_TITLE=Splicerly Test\n"
          "APP_ICON=icon.svg\n"
          "SUPPORT_MAIL=mailto:help@example.org\n"
          "[urls]\n"
          "HELP_URL_menu=https://example.org/help\n"
          "FAQ_URL_menu=https://example.org/faq\n"
          "HOMEPAGE_URL_menu=https://example.org/\n"
          "HOMEPAGE_URL_menuabout=https://example.org/about\n"
          "A_menu=https://example.org/a\n"
          "A_=https://example.org/a-empty-source\n";
}

// The folders are static so that they outlast the application object in main and are removed when
// the process exits.
void prepare()
{
    static QTemporaryDir resources;
    static QTemporaryDir settingsHome;
    root = &resources;
    // Must be set before defaultCustomization() is called, which copies it into the file.
    id = QStringLiteral("splicerly-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    writeFile("locales/en/.keep", "");
    writeFile("themes/Default/style.qss", "QWidget { font-size: 12px; }");
    writeFile("icon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>");
    ShellFixture::writeCustomization(ShellFixture::defaultCustomization());
    qputenv("SPLICERLY_RESOURCES", resources.path().toUtf8());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsHome.path());
}

Application* application()
{
    // Null when no application object exists or it is of another type.
    return qobject_cast<Application*>(qApp);
}

} // namespace ShellFixture
