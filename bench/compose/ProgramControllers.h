// The controllers a project needs, made in the order the program makes them, with an editor that talks to the
// timeline controller as the user interface does. The composition tools build their projects on it.
#pragma once

#include "CompositionWorld.h"
#include "Editor.h"

#include "logic/Core/ExecutorFactory.h"
#include "logic/EmptyStream.h"
#include "logic/Media/Controller.h"
#include "logic/Media/SourceController.h"
#include "logic/Task/Controller.h"
#include "logic/Timeline/Controller.h"
#include "logic/Transition/SettingsFactory.h"

#include "Connection/Synchronizer.h"

#include <memory>

struct ProgramControllers
{
    Connection::Synchronizer synchronizer;
    Core::ExecutorFactory executors;
    Task::Controller tasks;
    Media::Controller media { &executors, &executors, &executors };
    Composition::Controller compositions;
    Timeline::Controller timelines { std::make_unique<EmptyStream>() };
    Media::SourceController sources;
    Transition::SettingsFactory transitions;
    TimelineTest::Editor editor;
};
