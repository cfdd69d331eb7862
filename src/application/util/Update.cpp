#include "util/Update.h"

#include "settings/Settings.h"

#include "Korrin/App/Application.h"
#include "Korrin/App/UpdateManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

namespace Update {

void autoCheck(QWidget* window)
{
    // Lives as the window's child until the framework asks; its destruction then runs the check.
    class CheckForUpdatesHandler : public QObject
    {
    public:
        explicit CheckForUpdatesHandler(QWidget* window)
            : QObject(window)
            , m_window(window)
        { }
        ~CheckForUpdatesHandler() override
        {
            // Destroyed with its window before the request: no check, and never with a dying parent.
            if (m_requested && m_window)
                Korrin::App::UpdateManager::CheckForUpdates(m_window, true, {});
        }
        void request()
        {
            m_requested = true;
            deleteLater();
        }

    private:
        QPointer<QWidget> m_window;
        bool m_requested = false;
    };

    if (!Settings::checkForUpdates())
        return;
    auto* application = qobject_cast<Korrin::App::Application*>(QCoreApplication::instance());
    if (!application)
        return;
    auto* handler = new CheckForUpdatesHandler(window);
    QObject::connect(
        application, &Korrin::App::Application::AutoUpdateCheckRequested, handler, [handler] { handler->request(); });
}

void check(QWidget* window)
{
    Korrin::App::UpdateManager::CheckForUpdates(window, false, {});
}

bool available()
{
    return !Korrin::App::UpdateManager::HomePage().empty();
}

} // namespace Update
