#include "Controllers.h"

#include "logic/EmptyStream.h"

#include <memory>

Controllers::Controllers(const QString& projectsFolder, const QString& lastProject)
    : mediaController(&executorFactory, &executorFactory, &executorFactory)
    , playbackController(&executorFactory, &executorFactory, &executorFactory)
    , timelineController(std::make_unique<EmptyStream>())
{
    stateController.projectsFolder = projectsFolder;
    stateController.lastProject = lastProject;
}

void Controllers::reportBusyTo(QObject* receiver)
{
    QObject::connect(&taskController, SIGNAL(isBusy()), receiver, SLOT(senderIsBusy()));
    QObject::connect(&taskController, SIGNAL(isIdle()), receiver, SLOT(senderIsIdle()));
    QObject::connect(&mediaController, SIGNAL(isBusy()), receiver, SLOT(senderIsBusy()));
    QObject::connect(&mediaController, SIGNAL(isIdle()), receiver, SLOT(senderIsIdle()));
    QObject::connect(&playbackController, SIGNAL(isBusy()), receiver, SLOT(senderIsBusy()));
    QObject::connect(&playbackController, SIGNAL(isIdle()), receiver, SLOT(senderIsIdle()));
}
