#include "Startup.h"

#include "Application.h"
#include "CommandParser.h"
#include "Controllers.h"
#include "ProjectArguments.h"
#include "settings/Customization.h"
#include "settings/Settings.h"
#include "ui/Filesystem.h"
#include "ui/MainWindow.h"
#include "util/OtherInstancesHandler.h"
#include "util/Update.h"
#include "util/Workaround.h"

#include "Korrin/App/SingleInstance.h"
#include "logic/Effect/Registrator.h"
#include "logic/Overlay/Registrator.h"
#include "logic/Transition/Registrator.h"

#include <QFileOpenEvent>
#include <QProcess>

#include <memory>

#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

namespace {

const int FirstWaitMs = 2000;
const int SecondWaitMs = 100000;

// Another copy held the instance id when the guard was built: wait for it, ask the first waiter whether to interrupt
// it or switch to it, then wait again. False when this copy must end.
bool waitForRunningCopy(Application& application, Korrin::App::SingleInstance& guard)
{
    OtherInstancesHandler handler(application.singleInstanceId(), nullptr);
    if (guard.waitForOtherInstance(FirstWaitMs))
        return true;
    handler.processInstances();
    if (handler.switchRequested())
        return false;
    return guard.waitForOtherInstance(SecondWaitMs);
}

// Project files named as bare arguments reach the open-project road as system file-open requests.
void postProjectOpenRequests(Application& application)
{
    for (const QString& file : CommandParser::projectFilesToOpen(QCoreApplication::arguments()))
        QCoreApplication::postEvent(&application, new QFileOpenEvent(file));
}

} // namespace

int runSplicerly(int& argc, char** argv)
{
    Workaround::System::apply();
    Workaround::DPI::apply();
    Workaround::Graphics::apply();
    Application application(argc, argv);

    int exitCode = 0;
    bool restart = false;
    {
        Korrin::App::SingleInstance guard(application.singleInstanceId(), nullptr);
        if (guard.isAnotherInstanceRunning() && !waitForRunningCopy(application, guard))
            return 1;

        // The controllers, in their fixed order; each of them exists before any window. Quitting waits until every
        // controller that reported busy has reported idle.
        const QStringList recent = Filesystem::recentProjects();
        Controllers controllers(Settings::projectPath(), recent.isEmpty() ? QStringLiteral("") : recent.first());
        controllers.reportBusyTo(&application);

        auto* window = new MainWindow(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (auto customization = application.GetCustomizationManager())
            window->setWindowIcon(customization->GetApplicationIcon());
        CommandParser::Controller commandLine(nullptr);
        QObject::connect(&commandLine, &CommandParser::Controller::fileAddRequested, window, &MainWindow::addFile);
        commandLine.parse(argc, argv);
        if (!application.SkipStart())
            application.Start();
        window->show();
        window->restoreSettings();
        // The stock catalogues, once the window shows. Registrations that reach no collection controller are lost.
        Transition::Register();
        Effect::Register();
        Overlay::Register();
        postProjectOpenRequests(application);

        exitCode = application.exec();
        restart = application.RestartRequested();
    } // the guard releases the instance id here, so a restarted copy can take it

    if (restart
        && !QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1)))
        LOG(ERROR) << "Could not restart " << QCoreApplication::applicationFilePath().toStdString();
    return exitCode;
}

int runGuarded(const std::function<int()>& body)
{
    try {
        return body();
    } catch (...) {
        LOG(ERROR) << "Splicerly stopped on an error: " << boost::current_exception_diagnostic_information();
        return 1;
    }
}
