// The program's controllers that previews stand on, in their start-up order, with the two sample pictures of a
// transition preview generated red and blue: for the preview tests, the collection panels' tests and their benchmark.
#pragma once

#include "PreviewProvider.h"

#include "logic/Composition/Controller.h"
#include "logic/Core/ExecutorFactory.h"
#include "logic/Media/Controller.h"
#include "logic/Preview/Controller.h"
#include "logic/Task/Controller.h"
#include "logic/Transition/SettingsFactory.h"

#include "Connection/Synchronizer.h"

#include "Korrin/Core/CoreManager.h"

#include <QColor>
#include <QString>
#include <QTemporaryDir>

namespace PreviewTest {

struct Controllers
{
    Controllers()
        : media(&executors, &executors, &executors)
    {
        if (!Korrin::Core::CoreManager::Instance()->IsInitialized())
            Korrin::Core::CoreManager::Instance()->Initialize({}, Korrin::Core::Property());
        red = samplePicture(folder, "transitionPreview1.png", Qt::red);
        blue = samplePicture(folder, "transitionPreview2.png", Qt::blue);
    }

    QTemporaryDir folder;
    QString red;
    QString blue;
    Connection::Synchronizer synchronizer;
    Core::ExecutorFactory executors;
    Task::Controller tasks;
    Media::Controller media;
    Composition::Controller compositions;
    Transition::SettingsFactory transitionSettings;
    Preview::Controller<Transition::Object> transitionPreviews;
    Preview::Controller<Overlay::Preset> titlePreviews;
};

} // namespace PreviewTest
