// What the player shows besides the project: the preview compositions of the transition and the title picked in the
// workspace, each built by its preview controller into a preview record that the provider owns, and the observer of
// the voice-over recording, which switches the availability controller's voice-over mode. GUI thread only.
#pragma once

#include "MainWindow.h"

#include "Capture/View.h"
#include "Overlay/Preset.h"
#include "Preview/View.h"
#include "Transition/Object.h"
#include "Types/String.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace Media {
class File;
} // namespace Media

// One preview record of T with its sample pictures, added to the preview controller for the provider's lifetime. A
// new preview composition is shown in the player; when the composition goes, the project comes back.
template <class T> class PreviewProvider : public QObject, public Preview::View<T>
{
public:
    using Record = Preview::Object<T>;

    const Record* record() const { return &preview; }

protected:
    PreviewProvider(MainWindow* window, long long duration, const std::vector<std::string>& samples);
    ~PreviewProvider() override;

    void previewChanged(const Record* now, const Record* old) override;
    using Preview::View<T>::previewChanged;
    virtual void showPreview() = 0;

    Record preview;
    MainWindow* mainWindow;

private:
    // The sample files' paths; the files themselves go to the media controller with the record, which deletes them
    // when the record is removed.
    std::vector<std::unique_ptr<Types::String>> paths;
};

class MainWindow::TransitionPreviewProvider : public PreviewProvider<Transition::Object>
{
public:
    explicit TransitionPreviewProvider(MainWindow* window);

protected:
    void showPreview() override;
};

class MainWindow::OverlayPreviewProvider : public PreviewProvider<Overlay::Preset>
{
public:
    explicit OverlayPreviewProvider(MainWindow* window);

protected:
    void showPreview() override;
};

// The voice-over mode is on from the start of a count-down until the recording stops.
class MainWindow::AudioCaptureObserver : public QObject,
                                         public Capture::Details::CountDownViewBase,
                                         public Capture::AudioView
{
public:
    explicit AudioCaptureObserver(MainWindow* window);
    ~AudioCaptureObserver() override;

protected:
    void captureStarted() override;
    void captureStopped() override;
    void countDownAdded(const Capture::CountDown* countDown) override;
    void countDownRemoved(const Capture::CountDown* countDown) override;
    using Capture::AudioView::captureStarted;
    using Capture::AudioView::captureStopped;
    using Capture::Details::CountDownViewBase::countDownAdded;
    using Capture::Details::CountDownViewBase::countDownRemoved;

private:
    bool recording() const;

    MainWindow* mainWindow;
};
