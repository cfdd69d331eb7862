/*
 * Feeds the player's preview compositions and the availability controller's voice-over flag from
 * observed records. A provider fills its record with sample files while it is constructed and then
 * announces it. Later changes arrive in previewChanged, which chooses between the subclass's
 * showPreview and the project's composition. The audio observer holds no state of its own: apart
 * from the start of a count-down, each callback works the flag out again from the known
 * recordings.
 */
#include "PreviewProviders.h"

#include "TimelineProvider.h"

#include "Action/ControlAvailabilityController.h"
#include "Media/File.h"
#include "Timeline/Clip.h"
#include "settings/Settings.h"

#include "Korrin/Util/StringConversions.h"

template <class T>
PreviewProvider<T>::PreviewProvider(MainWindow* window, long long duration, const std::vector<std::string>& samples)
    : QObject(window)
    , mainWindow(window)
{
    preview.duration = duration;
    for (const std::string& sample : samples) {
        // Each string is a separate heap object, so the raw pointer stored in file->path stays
        // valid while the vector grows.
        paths.push_back(std::make_unique<Types::String>(Korrin::Util::Utf8ToQString(sample)));
        auto* file = new Media::File();
        file->path = paths.back().get();
        preview.files.push_back(file);
    }
    // The preview controller takes the record up during the add and opens the samples.
    typename Message::View<Record>::SetterChain chain(this, &preview, false);
}

template <class T> PreviewProvider<T>::~PreviewProvider()
{
    // Removal has to happen in the destructor body, while preview and paths still exist, because
    // the record's files point at strings that paths owns.
    Message::View<Record>::doRemove(&preview);
    if (this->previewIsObserved(&preview))
        this->previewForget(&preview);
}

template <class T> void PreviewProvider<T>::previewChanged(const Record* now, const Record* old)
{
    // This branch also covers one composition replacing another. The project returns only on the
    // step from a composition to none, so a change without one before or after leaves the player
    // alone.
    if (now->composition)
        showPreview();
    else if (old->composition && mainWindow)
        mainWindow->showProjectComposition();
}

// The member definitions live in this source file, so each record type used with the template
// needs its own instantiation here to link.
template class PreviewProvider<Transition::Object>;
template class PreviewProvider<Overlay::Preset>;

// Agent is a virtual base, so the most derived class has to initialise it, not PreviewProvider.
MainWindow::TransitionPreviewProvider::TransitionPreviewProvider(MainWindow* window)
    : Message::Details::Agent("TransitionPreviewProvider", true)
    , PreviewProvider(
          window, 2000, { Settings::transitionPreviewImageAPath(), Settings::transitionPreviewImageBPath() })
{ }

void MainWindow::TransitionPreviewProvider::showPreview()
{
    if (mainWindow)
        mainWindow->showTransitionComposition();
}

MainWindow::OverlayPreviewProvider::OverlayPreviewProvider(MainWindow* window)
    : Message::Details::Agent("OverlayPreviewProvider", true)
    , PreviewProvider(window, Timeline::Clip::DEFAULT_OVERLAY_CLIP_DURATION, { Settings::titlePreviewImagePath() })
{ }

void MainWindow::OverlayPreviewProvider::showPreview()
{
    if (mainWindow)
        mainWindow->showOverlayComposition();
}

MainWindow::AudioCaptureObserver::AudioCaptureObserver(MainWindow* window)
    : Message::Details::Agent("AudioCaptureObserver", true)
    , QObject(window)
    , mainWindow(window)
{
    Message::View<Capture::Audio>::observeAllNewObjects(true);
    Message::View<Capture::CountDown>::observeAllNewObjects(true);
}

MainWindow::AudioCaptureObserver::~AudioCaptureObserver()
{
    Message::View<Capture::CountDown>::observeAllNewObjects(false);
    Message::View<Capture::Audio>::observeAllNewObjects(false);
}

bool MainWindow::AudioCaptureObserver::recording() const
{
    // Only the first known recording counts, and the empty check keeps begin() from being
    // dereferenced when there is none.
    const auto& known = Message::View<Capture::Audio>::knownObjects();
    return !known.empty() && known.begin()->first->state == Capture::Audio::State::Recording;
}

void MainWindow::AudioCaptureObserver::captureStarted()
{
    mainWindow->availabilityController->setVoiceOverInProgress(recording());
}

void MainWindow::AudioCaptureObserver::captureStopped()
{
    mainWindow->availabilityController->setVoiceOverInProgress(recording());
}

void MainWindow::AudioCaptureObserver::countDownAdded(const Capture::CountDown*)
{
    // Set outright, because recording() can still be false during a count-down.
    mainWindow->availabilityController->setVoiceOverInProgress(true);
}

void MainWindow::AudioCaptureObserver::countDownRemoved(const Capture::CountDown*)
{
    // The mode survives the count-down only if a recording is running by now; otherwise it is
    // switched off.
    mainWindow->availabilityController->setVoiceOverInProgress(recording());
}
