/*
 * Brings up the media core, settings, translations and action handlers in the constructor, then
 * tracks busy senders so that quitting can wait for them. NeedToRestart() and the aboutToQuit
 * signal both lead to prepareToQuit(), which closes the windows and sets m_quitting. From then on
 * each idle report goes through finish(), which ends the nested wait loop and carries out a
 * pending restart once the busy set is empty. Look-and-feel values are read from and written to
 * the store that lookAndFeelStore() picks.
 */
#include "Application.h"

#include "settings/Customization.h"
#include "settings/Settings.h"
#include "ui/RecentProjectsActionHandler.h"

#include "Korrin/App/ActionParser.h"
#include "Korrin/App/CustomizationManager.h"
#include "Korrin/App/HotkeyHandler.h"
#include "Korrin/App/LinksActionHandler.h"
#include "Korrin/App/LookAndFeelActionHandler.h"
#include "Korrin/App/LookAndFeelManager.h"
#include "Korrin/App/PlatformActionHandler.h"
#include "Korrin/App/Resources.h"
#include "Korrin/App/SettingsManager.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Core/Localization.h"
#include "Korrin/Core/Property.h"
#include "Korrin/Ogl/OglManager.h"
#include "Korrin/Util/StringConversions.h"

#include <QFileInfo>
#include <QFileOpenEvent>
#include <QPointer>
#include <QWidget>

#include <boost/make_shared.hpp>
#include <glog/logging.h>

#include <list>
#include <stdexcept>

using Korrin::App::ILookAndFeelManager;
using Korrin::Util::QStringToUtf8;
using Korrin::Util::Utf8ToQString;

namespace {

const int BusyReportIntervalMs = 5000;
const char* const ThemeNameKey = "SplicerlyThemeName";
const char* const DefaultTheme = "Default";

// Link tags name a URL key and optionally its source: "HELP_URL" -> "HELP_URL_menu",
// "HOMEPAGE_URL_SRC_menuabout" -> "HOMEPAGE_URL_menuabout".
class ZRLinkResolver : public QObject
{
public:
    // Being a child of the application, the resolver is deleted with it, and the link handler can
    // hold a plain pointer.
    explicit ZRLinkResolver(Application* application)
        : QObject(application)
        , m_application(application)
    { }

    QString resolve(const QString& tag) const
    {
        const QStringList parts = tag.split(Korrin::App::SRC_DELIMETER, Qt::KeepEmptyParts, Qt::CaseSensitive);
        // Only a tag of exactly two parts names its own source; any other count falls back to the
        // menu source, with the first part still used as the key.
        const std::string source = parts.size() == 2 ? QStringToUtf8(parts.last()) : Korrin::App::URL_SRC_MENU;
        return Utf8ToQString(m_application->GetUrl(QStringToUtf8(parts.first()) + "_" + source, {}));
    }

private:
    Application* m_application;
};

} // namespace

Application::Application(int& argc, char** argv)
    : Korrin::App::Application(argc, argv)
{
    // The order matters: configure() uses the localization manager and creates m_lookAndFeel,
    // which initActions() hands to its handler.
    initializeCore();
    configure(argc, argv);
    initActions();
    connect(this, &QCoreApplication::aboutToQuit, this, &Application::waitForSenders);
    // Only the interval is set here; waitForSenders() starts the timer when there is something to
    // wait for.
    m_busyReport.setInterval(BusyReportIntervalMs);
    connect(&m_busyReport, &QTimer::timeout, this, &Application::logBusySenders);
}

Application::~Application()
{
    deinitializeCore();
}

void Application::initializeCore()
{
    Korrin::Ogl::OglManager::GetInstance()->GetOglVersion();
    Korrin::Core::Property properties("");
    const Korrin::ioPath locales
        = Korrin::App::GetPathToResources() / ILookAndFeelManager::ROOT / ILookAndFeelManager::LOCALES;
    properties.SetChildT<std::string>(Korrin::Core::CoreManager::LOCALIZATION_PATH, locales.utf8string());
    Korrin::Core::CoreManager* core = Korrin::Core::CoreManager::Instance();
    core->Initialize(boost::function<void()>(), properties);
    // Blocks until the start has ended, so that the check below sees its outcome.
    core->WaitUntilInitialized();
    // Nothing works without the media libraries: fail the start with a reason instead of later, obscurely.
    if (!core->IsInitialized())
        throw std::runtime_error("The media core could not be initialised");
}

void Application::deinitializeCore()
{
    // Runs in the reverse order of initializeCore(): the core goes first, the OpenGL manager after
    // it.
    Korrin::Core::CoreManager::Instance()->Uninitialize();
    Korrin::Ogl::OglManager::GetInstance()->Deinitialize();
}

boost::shared_ptr<Korrin::App::SettingsManager> Application::lookAndFeelStore() const
{
    return m_commonSettings ? m_commonSettings : m_productSettings;
}

void Application::configure(int argc, char** argv)
{
    auto customization = boost::make_shared<CustomizationManagerEditor>(argc, argv);
    customization->InitSettings();
    SetCustomizationManager(customization);

    // The major version is part of the store name, so two major versions keep separate product
    // settings.
    const QString productStore = Utf8ToQString(Korrin::App::CustomizationManager::GetProductIdentifier()
        + Korrin::App::CustomizationManager::GetProductVersionMajor(""));
    m_productSettings = boost::make_shared<Korrin::App::SettingsManager>(productStore);
    const QString commonStore = Utf8ToQString(customization->GetProductSettingsPath());
    // An empty path leaves m_commonSettings null, and lookAndFeelStore() then falls back to the
    // product store, which must exist by then.
    if (!commonStore.isEmpty())
        m_commonSettings = boost::make_shared<Korrin::App::SettingsManager>(commonStore);
    m_emailSettings = boost::make_shared<Korrin::App::SettingsManager>(
        Utf8ToQString(Korrin::App::ISettingsManager::NAME_EMAIL_SETTINGS));

    auto localization = Korrin::Core::GetLocalizationManager();
    for (const std::string& domain : { Korrin::Core::CoreManager::MESSAGE_DOMAIN, std::string("languages"),
             std::string("editorPresets"), std::string("editorModel") })
        localization->AddDomain(domain);

    const std::list<std::string> catalogues { "qt", ILookAndFeelManager::CATALOGUE_FRAMEWORK,
        ILookAndFeelManager::CATALOGUE_FRAMEWORK_UTIL, "KQtUi", "KQtUtil", ILookAndFeelManager::CATALOGUE_UPDATE,
        "Splicerly" };
    m_lookAndFeel = boost::make_shared<Korrin::App::LookAndFeelManager>(
        Korrin::App::GetPathToResources(), ThemeNameKey, catalogues);
    const std::string lastLocale
        = lookAndFeelStore()->GetString(ILookAndFeelManager::locale, ILookAndFeelManager::localeUnknown);
    m_lookAndFeel->ApplyLocaleAndTheme(lastLocale, DefaultTheme);
    m_lookAndFeelManager = m_lookAndFeel;
    // The locale is read back from the manager rather than taken from lastLocale, which can be
    // localeUnknown on a first start. The same value is stored below for the next start.
    customization->SetCurrentLocale(m_lookAndFeel->GetCurrentLocale());
    lookAndFeelStore()->SetString(ILookAndFeelManager::theme, DefaultTheme);
    lookAndFeelStore()->SetString(ILookAndFeelManager::locale, m_lookAndFeel->GetCurrentLocale());
    setStyleSheet(QString::fromUtf8(m_lookAndFeel->GetStyleSheet().c_str()));
}

void Application::initActions()
{
    m_actionParser = new Korrin::App::ActionParser(this);
    m_actionParser->addHandler(new Korrin::App::PlatformActionHandler);

    auto* lookAndFeel = new Korrin::App::LookAndFeelActionHandler(m_lookAndFeel);
    lookAndFeel->setMoreLanguagesAvailable(false);
    connect(
        lookAndFeel, &Korrin::App::LookAndFeelActionHandler::localeChanged, this, &Application::handleLocaleChanged);
    m_actionParser->addHandler(lookAndFeel);

    auto* hotkeys = new Korrin::App::HotkeyActionHandler;
    // This is a copy: the additions below reach the handler only through setTable(), and they join
    // the sequences an action already has.
    Korrin::App::HotkeyHandler<QAction>::Table table = hotkeys->table();
    table["split"] << QKeySequence(Qt::CTRL | Qt::Key_B);
    table["openProject"] << QKeySequence(Qt::CTRL | Qt::Key_F);
    table["nextFrame"] << QKeySequence(Qt::CTRL | Qt::Key_Right);
    table["prevFrame"] << QKeySequence(Qt::CTRL | Qt::Key_Left);
    table["fullscreen"] << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    table["forward"] << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right);
    table["backward"] << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left);
    hotkeys->setTable(table);
    hotkeys->updateHotkeys();
    m_actionParser->addHandler(hotkeys);

    auto* links = new Korrin::App::LinksActionHandler;
    auto* resolver = new ZRLinkResolver(this);
    links->resolver = [resolver](const QString& tag) { return resolver->resolve(tag); };
    m_actionParser->addHandler(links);

    // The recent-projects menus open their project by the road of a project file opened through the system.
    auto* recent = new RecentProjectsActionHandler(nullptr);
    connect(recent, &RecentProjectsActionHandler::projectSelected, this, &Application::openProjectRequested);
    m_actionParser->addHandler(recent);
}

QString Application::singleInstanceId() const
{
    // The full application name is the default, which a customization can replace under the key
    // below.
    std::string id = QStringToUtf8(GetFullApplicationName());
    if (auto customization = GetCustomizationManager())
        customization->GetValue("SINGLE_INSTANCE_ID", id);
    return Utf8ToQString(id);
}

bool Application::event(QEvent* e)
{
    if (e->type() == QEvent::FileOpen) {
        const QString file = static_cast<QFileOpenEvent*>(e)->file();
        // The suffix is the part after the last dot, without the dot: "trip.v2.abc" gives "abc".
        // Other files raise no request, and the event still goes on to the base class.
        if (QFileInfo(file).suffix() == Settings::projectFileExtension)
            emit openProjectRequested(file);
    }
    return Korrin::App::Application::event(e);
}

void Application::senderIsBusy()
{
    // A set holds each sender once, so two busy reports from one controller are cleared by a
    // single idle report.
    m_busySenders.insert(sender());
}

void Application::senderIsIdle()
{
    m_busySenders.remove(sender());
    // Before quitting has begun, an idle report only updates the set.
    if (m_quitting)
        finish();
}

void Application::tryQuitting()
{
    if (m_quitting)
        finish();
}

void Application::finish()
{
    if (m_busySenders.isEmpty()) {
        m_busyReport.stop();
        m_waitLoop.quit();
    }
    if (m_restartPending && m_busySenders.isEmpty()) {
        // Cleared before the call, so a later finish() does not ask for the restart again.
        m_restartPending = false;
        Korrin::App::Application::NeedToRestart();
    }
}

bool Application::closeTopLevelWindows()
{
    // Closing one window may delete another: hold them weakly.
    QList<QPointer<QWidget>> windows;
    // Top-level widgets that have a parent, such as owned dialogs, are left out.
    for (QWidget* widget : topLevelWidgets())
        if (!widget->parent() && widget->isVisible())
            windows << widget;
    bool allClosed = true;
    // A refusal does not end the loop: the remaining windows are still asked to close.
    for (const QPointer<QWidget>& window : windows)
        if (window && !window->close())
            allClosed = false;
    return allClosed;
}

void Application::prepareToQuit()
{
    // A window that stays open cancels a pending restart.
    if (!closeTopLevelWindows())
        m_restartPending = false;
    m_quitting = true;
    // Needed here because with no busy sender there is no later idle report to trigger it.
    finish();
}

void Application::requestQuit()
{
    // quit() leads to aboutToQuit and so to waitForSenders(), whose own closing pass skips the
    // windows already hidden here.
    if (closeTopLevelWindows())
        quit();
}

void Application::waitForSenders()
{
    prepareToQuit();
    // Without this return the loop below could wait forever: finish() has already called quit(),
    // which has no effect on a loop that starts later.
    if (m_busySenders.isEmpty())
        return;
    // Logs at once, since the timer first fires only after a full interval of 5000 ms.
    logBusySenders();
    m_busyReport.start();
    m_waitLoop.exec();
}

void Application::logBusySenders() const
{
    for (QObject* sender : m_busySenders)
        LOG(WARNING) << "Waiting for " << (sender ? sender->metaObject()->className() : "a destroyed sender")
                     << " to finish its work before quitting";
}

void Application::NeedToRestart()
{
    // Must be set before prepareToQuit(), which restarts within the same call when no sender is
    // busy.
    m_restartPending = true;
    prepareToQuit();
}

void Application::handleLocaleChanged(std::string locale)
{
    if (auto customization = GetCustomizationManager())
        customization->SetCurrentLocale(locale);
    // configure() reads this value at the next start.
    lookAndFeelStore()->SetString(ILookAndFeelManager::locale, locale);
}

#include "moc_Application.cpp"
