// The preview area above the transport bar: a stack of five pages (the logo, audio only, the video into which the
// device controller puts its video window, "Loading..." and title editing), picked from the playback record it follows
// and the edit mode of its scene view. It owns the preview's video output record, relates it to the video page's
// frame (where the device controller embeds the window) and to itself (the window's events reach its filter), and
// leaves full screen on Esc or when the full-screen window is closed. A wait for the playback's streams shows the
// loading page only when it lasts 1000 ms. GUI thread only.
#pragma once

#include "Connection/View.h"
#include "Device/View.h"
#include "Playback/View.h"

#include <QColor>
#include <QFrame>
#include <QTimer>
#include <QWidget>

#include <memory>

class OverlayPresetEditor;
class PlayerSceneView;
class Ui_PlayerView;

class PlayerView : public QWidget,
                   public Playback::View,
                   public Device::View<Device::Output<Media::Video>>,
                   public Connection::View<Device::Output<Media::Video>, QFrame>,
                   public Connection::View<Device::Output<Media::Video>, QObject>
{
    Q_OBJECT
    Q_PROPERTY(QColor paddingColor READ paddingColor WRITE setPaddingColor DESIGNABLE true SCRIPTABLE true STORED true)

public:
    using VideoOutput = Device::Output<Media::Video>;

    // The pages of the stack, in order.
    enum Page { EmptyPage = 0, NoVideoPage = 1, VideoPage = 2, LoadingPage = 3, ScenePage = 4 };

    explicit PlayerView(QWidget* parent = nullptr);
    ~PlayerView() override;

    PlayerSceneView* sceneView() const;
    OverlayPresetEditor* overlayEditor() const;
    const VideoOutput* videoOutput() const { return &m_output; }
    int currentPage() const;
    QFrame* playerContainer() const;

    QColor paddingColor() const;
    void setPaddingColor(const QColor& color);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void setPlayback(const Playback::Object* playback);

signals:
    void fullscreenChanged(bool fullScreen);
    void playbackEnabled(bool enabled);

protected:
    void changeEvent(QEvent* event) override;
    // A change of the output record; a change of the shown playback record or of the output's playback pointer (one
    // hook for both); the shown playback record's removal.
    void outputChanged() override;
    void playbackChanged() override;
    void playbackRemoved() override;

private slots:
    void updateView();
    void toggleFullScreen();
    void fixFocus();
    void showLoadingPage();

private:
    using FrameRelation = Connection::View<VideoOutput, QFrame>;
    using EventRelation = Connection::View<VideoOutput, QObject>;

    void updatePlaceholder();
    void showPage(Page page);

    std::unique_ptr<Ui_PlayerView> m_form;
    QTimer* m_loadingTimer = nullptr;
    const Playback::Object* m_playback = nullptr;
    VideoOutput m_output;
    bool lastEditMode = false;
};
