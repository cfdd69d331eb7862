/*
 * Keeps exceptions thrown by event handlers out of Qt's event loop and answers requests for
 * program names and web addresses. The answers come from the customization manager, which is
 * handed over separately; without it addresses are empty and the name is the one Qt holds. Start()
 * defers the update-check signal to the event loop, and NeedToRestart() leaves a flag set before
 * it ends that loop.
 */
#include "Korrin/App/Application.h"

#include "Korrin/App/CustomizationManager.h"
#include "Korrin/App/LookAndFeelActionHandler.h"
#include "Korrin/App/LookAndFeelManager.h"
#include "Korrin/App/SettingsManager.h"

#include <QTimer>

#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

namespace Korrin {
namespace App {

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationVersion(QStringLiteral(SPLICERLY_VERSION));
    // Queued signals copy their arguments by registered type name, so std::string has to be known
    // to Qt.
    qRegisterMetaType<std::string>("std::string");
}

Application::~Application() = default;

void Application::SetCustomizationManager(boost::shared_ptr<CustomizationManager> manager)
{
    m_customizationManager = std::move(manager);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Qt does not support exceptions passing through its event loop. One that gets here is logged,
    // the event counts as not handled, and the program goes on.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        LOG(ERROR) << "Exception escaped the handler of event " << int(event->type()) << " of "
                   << (receiver ? receiver->metaObject()->className() : "no receiver") << ": "
                   << boost::current_exception_diagnostic_information();
        return false;
    }
}

void Application::Start()
{
    // The main window exists by now and has armed its automatic check; ask once the main loop runs.
    QTimer::singleShot(0, this, &Application::AutoUpdateCheckRequested);
}

void Application::NeedToRestart()
{
    m_restartRequested = true;
    quit();
}

std::string Application::GetUrl(const std::string& keyName, const std::map<std::string, std::string>& parameters) const
{
    if (!m_customizationManager)
        return std::string();
    std::string address = m_customizationManager->GetUrlTemplate(keyName);
    for (const auto& parameter : parameters) {
        const std::string placeholder = "{" + parameter.first + "}";
        // The search resumes behind the inserted text, so a value that holds its own placeholder
        // cannot loop forever: "{a}/{a}" with a = "{a}b" is replaced at 0, searched again from 4,
        // replaced at 5, and ends as "{a}b/{a}b". A placeholder without a parameter stays in the
        // address.
        for (size_t at = address.find(placeholder); at != std::string::npos;
             at = address.find(placeholder, at + parameter.second.size()))
            address.replace(at, placeholder.size(), parameter.second);
    }
    return address;
}

std::string Application::GetUrl(URLKeys key, const std::map<std::string, std::string>& parameters) const
{
    // A key that is not in the map gives an empty address, just like one that is not configured.
    const auto name = g_UrlKeysMap.find(key);
    return name == g_UrlKeysMap.end() ? std::string() : GetUrl(name->second, parameters);
}

QString Application::ApplicationName() const
{
    if (m_customizationManager)
        return QString::fromStdString(m_customizationManager->GetProductName(true));
    return QCoreApplication::applicationName();
}

QString Application::GetFullApplicationName() const
{
    const QString organisation
        = m_customizationManager ? QString::fromStdString(m_customizationManager->GetOrganizationName()) : QString();
    QString name = QStringLiteral("%1 %2 %3")
                       .arg(organisation, 0, QLatin1Char(' '))
                       .arg(ApplicationName(), 0, QLatin1Char(' '))
                       .arg(QCoreApplication::applicationVersion(), 0, QLatin1Char(' '));
    const std::string customTitle
        = m_customizationManager ? m_customizationManager->GetAppCustomTitle() : std::string();
    if (!customTitle.empty())
        name += QLatin1Char(' ') + QString::fromStdString(customTitle);
    return name;
}

} // namespace App
} // namespace Korrin

#include "Korrin/App/moc_Application.cpp"
