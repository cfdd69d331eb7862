// WorkspaceWidget: the page stack beside the player. Page 0 imports media (its buttons become signals that the main
// window answers with its dialogs) and opens the voice-over page; pages 1 and 2 hold the transition and title
// collection panels; page 3 holds a back button and the voice-over panel.
//
// It observes at most one preview record of each kind and hands the same record to the scene of the matching
// collection panel, which makes the tile the user clicks that record's target. Leaving a collection page clears the
// target of its preview by one change request; a record whose target is already null gets none. The playback record
// and the timeline are passed on to the voice-over panel. GUI thread only.
#pragma once

#include "Preview/View.h"

#include <QWidget>

#include <memory>

class Ui_WorkspaceWidget;
class VoiceOverWidget;

namespace Overlay {
class Preset;
}
namespace Playback {
class Object;
}
namespace Timeline {
class Object;
}
namespace Transition {
class Object;
}

class WorkspaceWidget : public QWidget, public Preview::View<Transition::Object>, public Preview::View<Overlay::Preset>
{
    Q_OBJECT

public:
    enum Page { AddMediaPage = 0, TransitionsPage = 1, TitlesPage = 2, VoiceOverPage = 3 };

    explicit WorkspaceWidget(QWidget* parent = nullptr);
    ~WorkspaceWidget() override;

    // Lets the voice-over panel add its capture record; called once the event loop runs.
    void init();
    void setPlayback(const Playback::Object* playback);
    void setTimeline(const Timeline::Object* timeline);
    // Observes `record` (null: none) in place of the record observed so far, here and in the panel's scene.
    void setTransitionPreview(const Preview::Object<Transition::Object>* record);
    void setOverlayPreview(const Preview::Object<Overlay::Preset>* record);
    // Leaves the voice-over page through its back button when that page is shown; otherwise does nothing.
    void restorePage();

    int currentPage() const;
    VoiceOverWidget* voiceOverWidget() const;

public slots:
    void gotoAddMediaPage();
    void gotoTransitionsPage();
    void gotoTitlesPage();
    void gotoVoiceOverPage();

signals:
    void addFilesRequested();
    void addDirectoryRequested();
    void addStockAudioRequested();
    void addMediaPageOpened();
    void transitionsPageOpened();
    void titlesPageOpened();
    void voiceOverPageOpened(bool open);
    void currentPageChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The first record the view of previews of T knows; null when it knows none.
    template <class T> const Preview::Object<T>* preview() const;
    template <class T, class Scene> void bindPreview(const Preview::Object<T>* record, Scene& scene);
    template <class T> void clearTarget();

    std::unique_ptr<Ui_WorkspaceWidget> form;
};
