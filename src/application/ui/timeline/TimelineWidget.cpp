/*
 * Ties the ruler and the scene to one zoom step and one timeline, so that ticks and clips stay
 * aligned. Zoom requests from the wheel, the zoom slots or a caller all end in setScale(), which
 * limits the index, updates both parts and then announces the step. Editing calls go straight to
 * the scene. The left offset is measured from the laid-out ruler whenever the panel is shown or
 * resized.
 */
#include "TimelineWidget.h"

#include "Format.h"
#include "TimelineScene.h"
#include "TimelineWidgetForm.h"

#include <QKeySequence>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>

namespace {

// Index 17 of 0 to 27 is the step with a tick every 5000 ms, at 50 ms per pixel.
constexpr int defaultZoomStep = 17;

} // namespace

TimelineWidget::TimelineWidget(QWidget* parent)
    : QFrame(parent)
    , form(std::make_unique<Ui_TimelineWidget>())
{
    form->setupUi(this);
    scene = new TimelineScene(form->timelineView);

    connect(scene, &TimelineScene::focusRequested, this, &TimelineWidget::focusRequested);
    connect(form->timelineView, &TimelineGraphicsView::focusRequested, this, &TimelineWidget::focusRequested);
    connect(form->ruler, &TimelineRuler::focusRequested, this, &TimelineWidget::focusRequested);

    form->timelineView->setScene(scene);
    form->ruler->setScrollBar(form->timelineView->horizontalScrollBar());
    // Must come before the setScale() call below: with an empty map there is no valid index to
    // limit to.
    initializeScales(scales);

    // One wheel event is one step, whatever its size.
    connect(form->timelineView, &TimelineGraphicsView::scaleChanged, this, [this](int diff) {
        if (diff < 0)
            setScale(currentIndex - 1);
        else if (diff > 0)
            setScale(currentIndex + 1);
    });

    // The shortcuts act only while the panel itself has the keyboard focus.
    const auto shortcut = [this](const QKeySequence& key, void (TimelineWidget::*slot)()) {
        auto* created = new QShortcut(key, this);
        created->setContext(Qt::WidgetShortcut);
        connect(created, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::SelectAll, &TimelineWidget::selectAll);
    shortcut(QKeySequence::Delete, &TimelineWidget::remove);
    shortcut(QKeySequence(Qt::Key_Backspace), &TimelineWidget::remove);
    shortcut(QKeySequence(Qt::CTRL + Qt::Key_Backspace), &TimelineWidget::remove);

    // Brings ruler and scene to the default step. Nobody outside can be connected during
    // construction, so an owner must read the first scale itself.
    setScale(defaultZoomStep);
}

// Defined here because the header only declares Ui_TimelineWidget, and unique_ptr needs the full
// type to delete it. The widgets themselves belong to the panel as child objects.
TimelineWidget::~TimelineWidget() = default;

void TimelineWidget::initializeScales(QMap<long long, double>& scales)
{
    // The map sorts by interval, the reverse of the zoom index. Dividing by 100 sets the major
    // ticks 100 pixels apart: 250 ms gives 2.5 ms per pixel.
    for (qint64 interval : { 40, 100, 250, 500, 750, 1000, 1500, 2000, 3000, 4000, 5000, 7000, 10000, 15000, 20000,
             30000, 60000, 90000, 120000, 180000, 240000, 300000, 420000, 600000, 900000, 1200000, 1800000, 3600000 })
        scales.insert(interval, interval / 100.0);
}

void TimelineWidget::setTimeline(const Timeline::Object* timeline)
{
    scene->setTimeline(timeline);
    form->ruler->setObject(timeline);
}

void TimelineWidget::setSupportedFileExtensions(const QStringList& extensions)
{
    scene->setSupportedFileExtensions(extensions);
}

void TimelineWidget::addFiles(QStringList paths)
{
    scene->addFiles(paths);
}

QList<QAction*> TimelineWidget::menuActions() const
{
    return scene->actionMap().values();
}

void TimelineWidget::selectAll()
{
    scene->selectAll();
}

void TimelineWidget::copy()
{
    scene->copy();
}

void TimelineWidget::cut()
{
    scene->cut();
}

void TimelineWidget::paste()
{
    scene->paste();
}

void TimelineWidget::remove()
{
    scene->remove();
}

int TimelineWidget::scalesCount() const
{
    return scales.size();
}

int TimelineWidget::defaultScale() const
{
    return defaultZoomStep;
}

// Counts from the end of the ascending map, so a higher index means a closer zoom. Index 17 gives
// position 28 - 1 - 17 = 10, the pair (5000, 50.0); index 27 gives (40, 0.4). It relies on
// setScale() keeping currentIndex in range.
QPair<qint64, double> TimelineWidget::currentScale() const
{
    const auto entry = scales.begin() + (scales.size() - 1 - currentIndex);
    return qMakePair(entry.key(), entry.value());
}

QString TimelineWidget::currentScaleText() const
{
    return Format::formatSignificant(currentScale().first);
}

void TimelineWidget::scrollToBegin()
{
    form->timelineView->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
}

// Accepts an index out of range: zooming in at 27 asks for 28 and stays at 27. Both signals go out
// even when the step is unchanged, so a listener that calls back must stop at an equal value. They
// come last, when ruler and scene already have the new step.
void TimelineWidget::setScale(int index)
{
    currentIndex = std::clamp(index, 0, scales.size() - 1);
    const QPair<qint64, double> step = currentScale();
    form->ruler->setScaleFactor(step.second);
    form->ruler->setBigIntervalTime(step.first);
    scene->setScaleFactor(step.second);
    emit scaleChanged(currentIndex);
    emit scaleChanged(currentScaleText());
}

void TimelineWidget::zoomIn()
{
    setScale(currentIndex + 1);
}

void TimelineWidget::zoomOut()
{
    setScale(currentIndex - 1);
}

void TimelineWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        form->retranslateUi(this);
        scene->retranslate();
        // The step is the same, but its text may depend on the language, so only the text signal
        // is repeated.
        emit scaleChanged(currentScaleText());
    }
    QFrame::changeEvent(event);
}

void TimelineWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    emit focusRequested();
}

void TimelineWidget::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    updateSpacing();
}

void TimelineWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    updateSpacing();
}

// The ruler's x is relative to its background frame, which starts at the panel's left edge, so it
// equals the width of the header column: 76 once the layout has run. Scene and ruler must get the
// same value, or the ticks would shift against the clips.
void TimelineWidget::updateSpacing()
{
    const int x = form->ruler->pos().x();
    scene->setLeftHeaderSpace(x);
    form->ruler->setBeginPadding(form->timelineView->sceneBeginPadding());
    form->ruler->setLeftMargin(x);
}

#include "moc_TimelineWidget.cpp"
