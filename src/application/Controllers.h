// The program's controllers, built in their fixed order before any window and destroyed in the reverse order after
// the last one: messaging relations, executors and tasks, devices, media, playback, compositions, project state,
// previews and collections, timelines, media sources and capture. The main loop waits for those that report busy.
#pragma once

#include "Connection/Synchronizer.h"
#include "logic/Capture/Controller.h"
#include "logic/Capture/CountDownController.h"
#include "logic/Composition/Controller.h"
#include "logic/Core/ExecutorFactory.h"
#include "logic/Device/Controller.h"
#include "logic/EditorCollection/Controller.h"
#include "logic/Media/Controller.h"
#include "logic/Media/SourceController.h"
#include "logic/Playback/Controller.h"
#include "logic/Preview/Controller.h"
#include "logic/State/Controller.h"
#include "logic/Task/Controller.h"
#include "logic/Timeline/Controller.h"

#include "Overlay/Preset.h"
#include "Transition/Object.h"

class Application;

struct Controllers
{
    // `projectsFolder` is where new projects and their autosaves go; `lastProject` the most recent project, if any.
    Controllers(const QString& projectsFolder, const QString& lastProject);

    // Tells `receiver`'s slots senderIsBusy() and senderIsIdle() when a controller starts and ends work.
    void reportBusyTo(Application* receiver);

    Connection::Synchronizer synchronizer;
    Core::ExecutorFactory executorFactory;
    Task::Controller taskController;
    Device::Controller deviceController;
    Media::Controller mediaController;
    Playback::Controller playbackController;
    Composition::Controller compositionController;
    State::Controller stateController;
    Preview::Controller<Transition::Object> transitionPreviewController;
    Preview::Controller<Overlay::Preset> titlePreviewController;
    EditorCollection::Controller<Transition::Object> transitionCollectionController;
    EditorCollection::Controller<Overlay::Preset> titleCollectionController;
    Timeline::Controller timelineController;
    Media::SourceController mediaSourceController;
    Capture::Controller captureController;
    Capture::CountDownController countDownController;
};
