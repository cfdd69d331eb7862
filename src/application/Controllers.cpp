/*
 * Builds the controllers and wires the busy and idle signals of the task, media and playback
 * controllers to the application.
 */
#include "Controllers.h"

#include "Application.h"

#include "logic/EmptyStream.h"

#include <memory>

// The factory is declared before the controllers that take its address, so it is built earlier and
// outlives them.
Controllers::Controllers(const QString& projectsFolder, const QString& lastProject)
    : mediaController(&executorFactory, &executorFactory, &executorFactory)
    , playbackController(&executorFactory, &executorFactory, &executorFactory)
    , timelineController(std::make_unique<EmptyStream>())
{
    stateController.projectsFolder = projectsFolder;
    stateController.lastProject = lastProject;
}

void Controllers::reportBusyTo(Application* receiver)
{
    // Signals come in pairs: a controller without its idle connection would stay in the busy set
    // and hold up quitting.
    QObject::connect(&taskController, &Task::Controller::isBusy, receiver, &Application::senderIsBusy);
    QObject::connect(&taskController, &Task::Controller::isIdle, receiver, &Application::senderIsIdle);
    QObject::connect(&mediaController, &Media::Controller::isBusy, receiver, &Application::senderIsBusy);
    QObject::connect(&mediaController, &Media::Controller::isIdle, receiver, &Application::senderIsIdle);
    QObject::connect(&playbackController, &Playback::Controller::isBusy, receiver, &Application::senderIsBusy);
    QObject::connect(&playbackController, &Playback::Controller::isIdle, receiver, &Application::senderIsIdle);
}
