// TimelineWidget: the timeline panel, the one part of the timeline view that the main window creates and talks to.
// It holds the ruler, the graphics view and the scene, owns the 28 zoom steps (each a pair of a ruler tick interval
// and the milliseconds one pixel shows; major ticks always lie 100 pixels apart) and forwards the main window's calls
// to the scene or the ruler. Its own signals are the scale and the focus any of its parts asks for; what the clips
// and their menu ask for (the inspectors, a split, playback, an edit's start and end) the main window takes from the
// scene itself (timelineScene()). GUI thread only.
#pragma once

#include "Timeline/Object.h"

#include <QFrame>
#include <QMap>
#include <QPair>

#include <memory>

class QAction;
class TimelineScene;
class Ui_TimelineWidget;

class TimelineWidget : public QFrame
{
    Q_OBJECT

public:
    explicit TimelineWidget(QWidget* parent = nullptr);
    ~TimelineWidget() override;

    void setTimeline(const Timeline::Object* timeline);
    void setSupportedFileExtensions(const QStringList& extensions);
    void addFiles(QStringList paths);
    QList<QAction*> menuActions() const;
    int scalesCount() const;
    int defaultScale() const;
    // The current step: (tick interval in ms, ms per pixel).
    QPair<qint64, double> currentScale() const;
    void scrollToBegin();

    TimelineScene* timelineScene() const { return scene; }

public slots:
    void setScale(int index);
    void zoomIn();
    void zoomOut();
    void selectAll();
    void copy();
    void cut();
    void paste();
    void remove();

signals:
    void scaleChanged(int index);
    void scaleChanged(QString text);
    // The scene, the view or the ruler asks for the keyboard focus.
    void focusRequested();

protected:
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static void initializeScales(QMap<long long, double>& scales);
    QString currentScaleText() const;
    void updateSpacing();

    std::unique_ptr<Ui_TimelineWidget> form;
    TimelineScene* scene = nullptr;
    QMap<qint64, double> scales;
    int currentIndex = 17;
};
