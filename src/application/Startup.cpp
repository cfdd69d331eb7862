#include "Startup.h"

#include "Application.h"
#include "CommandParser.h"
#include "ProjectArguments.h"
#include "ui/Filesystem.h"
#include "util/Customization.h"
#include "util/OtherInstancesHandler.h"
#include "util/Settings.h"
#include "util/Update.h"
#include "util/Workaround.h"

#include "Connection/Synchronizer.h"
#include "Korrin/App/CustomizationManager.h"
#include "Korrin/App/SingleInstance.h"
#include "logic/Capture/Controller.h"
#include "logic/Capture/CountDownController.h"
#include "logic/Composition/Controller.h"
#include "logic/Core/ExecutorFactory.h"
#include "logic/Device/Controller.h"
#include "logic/EditorCollection/Controller.h"
#include "logic/Effect/Registrator.h"
#include "logic/EmptyStream.h"
#include "logic/Media/Controller.h"
#include "logic/Media/SourceController.h"
#include "logic/Overlay/Registrator.h"
#include "logic/Playback/Controller.h"
#include "logic/Preview/Controller.h"
#include "logic/State/Controller.h"
#include "logic/Task/Controller.h"
#include "logic/Timeline/Controller.h"
#include "logic/Transition/Registrator.h"

#include <QFileOpenEvent>
#include <QMainWindow>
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

// Stands in for the main window until the editor's own one is built: an empty window that quits on close.
QMainWindow* createMainWindow()
{
    auto* window = new QMainWindow(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(Customization::applicationName());
    if (auto customization = qobject_cast<Application*>(qApp)->GetCustomizationManager())
        window->setWindowIcon(customization->GetApplicationIcon());
    window->resize(1280, 800);
    Workaround::Ui::apply(window);
    Update::autoCheck(window);
    return window;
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
    Application application(argc, argv);

    int exitCode = 0;
    bool restart = false;
    {
        Korrin::App::SingleInstance guard(application.singleInstanceId(), nullptr);
        if (guard.isAnotherInstanceRunning() && !waitForRunningCopy(application, guard))
            return 1;

        // The controllers, in their fixed order; each of them exists before any window.
        Connection::Synchronizer synchronizer;
        Core::ExecutorFactory executorFactory;
        Task::Controller taskController;
        Device::Controller deviceController;
        Media::Controller mediaController(&executorFactory, &executorFactory, &executorFactory);
        Playback::Controller playbackController(&executorFactory, &executorFactory, &executorFactory);
        Composition::Controller compositionController;
        State::Controller stateController;
        stateController.projectsFolder = Settings::projectPath();
        Preview::Controller<Transition::Object> transitionPreviewController;
        Preview::Controller<Overlay::Preset> titlePreviewController;
        EditorCollection::Controller<Transition::Object> transitionCollectionController;
        EditorCollection::Controller<Overlay::Preset> titleCollectionController;
        Timeline::Controller timelineController(std::make_unique<EmptyStream>());
        Media::SourceController mediaSourceController;
        Capture::Controller captureController;
        Capture::CountDownController countDownController;

        // Quitting waits until every controller that reported busy has reported idle.
        QObject::connect(&taskController, SIGNAL(isBusy()), &application, SLOT(senderIsBusy()));
        QObject::connect(&taskController, SIGNAL(isIdle()), &application, SLOT(senderIsIdle()));
        QObject::connect(&mediaController, SIGNAL(isBusy()), &application, SLOT(senderIsBusy()));
        QObject::connect(&mediaController, SIGNAL(isIdle()), &application, SLOT(senderIsIdle()));
        QObject::connect(&playbackController, SIGNAL(isBusy()), &application, SLOT(senderIsBusy()));
        QObject::connect(&playbackController, SIGNAL(isIdle()), &application, SLOT(senderIsIdle()));

        // Once every controller exists: the state controller learns the most recent project, if any.
        const QStringList recent = Filesystem::recentProjects();
        stateController.lastProject = recent.isEmpty() ? QStringLiteral("") : recent.first();

        QMainWindow* window = createMainWindow();
        CommandParser::Controller commandLine(nullptr);
        commandLine.parse(argc, argv);
        if (!application.SkipStart())
            application.Start();
        window->show();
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
