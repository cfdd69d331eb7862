/*
 * Draws the time scale and the position picker, and turns mouse input into marker changes.
 * Observation runs down a chain: setObject() watches a timeline, timelineChanged() follows its
 * composition, and markerChanged() copies the marker's position into positionMs. Painting, hit
 * testing and dragging share leftOffset(), which ties pixels to time: x = t / scale -
 * leftOffset(). Dragging needs an observed marker and a composition with a range.
 */
#include "TimelineRuler.h"

#include "Format.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

TimelineRuler::TimelineRuler(QWidget* parent)
    : Message::Details::Agent("TimelineRuler", true)
    , QFrame(parent)
{
    setMouseTracking(true);
}

TimelineRuler::~TimelineRuler()
{
    // The override cursor belongs to the application and would outlast the ruler.
    popCursor();
}

void TimelineRuler::setScrollBar(QScrollBar* bar)
{
    // The old bar is let go first, or its scrolling would go on repainting this ruler.
    if (scrollBar)
        disconnect(scrollBar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    scrollBar = bar;
    if (scrollBar)
        connect(scrollBar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

void TimelineRuler::setObject(const Timeline::Object* timeline)
{
    const auto& known = Message::View<Timeline::Object>::knownObjects();
    if (!known.empty())
        timelineForget(known.begin()->first);
    if (timeline)
        timelineObserve(timeline);
}

void TimelineRuler::setBeginPadding(int pixels)
{
    leadIn = pixels;
    update();
}

void TimelineRuler::setLeftMargin(int pixels)
{
    leftMargin = pixels;
    update();
}

void TimelineRuler::setScaleFactor(double msPerPixel)
{
    scale = msPerPixel;
    update();
}

void TimelineRuler::setBigIntervalTime(qint64 ms)
{
    bigInterval = ms;
    update();
}

void TimelineRuler::setPosition(qint64 ms)
{
    positionMs = ms;
    update();
}

// Scaled position of the ruler's left edge, in pixels from time 0. With a lead-in of 10, and
// scroll value plus margin at 0, it is -10, so time 0 is drawn at x = 10.
int TimelineRuler::leftOffset() const
{
    if (!scrollBar)
        return 0;
    if (scrollBar->minimum() == scrollBar->maximum())
        return -leadIn;
    const int value = scrollBar->value() + leftMargin;
    return value == 0 ? -leadIn : value;
}

QRect TimelineRuler::pickerRect() const
{
    const int width = picker.width();
    const int x = static_cast<int>(positionMs / scale) - leftOffset() - width / 2;
    return QRect(x, 0, width, height());
}

const Composition::Object* TimelineRuler::composition() const
{
    const auto& known = Message::View<Composition::Object>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

const Composition::Marker* TimelineRuler::firstMarker() const
{
    const auto& known = Message::View<Composition::Marker>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

void TimelineRuler::timelineChanged(const Timeline::Object* timeline)
{
    const Composition::Object* observed = composition();
    if (timeline->composition == observed)
        return;
    // Forgotten before the new one is observed, because composition() takes the first known object
    // and expects a single one.
    if (observed)
        compositionForget(observed);
    if (timeline->composition)
        compositionObserve(timeline->composition);
}

void TimelineRuler::markerChanged()
{
    if (const Composition::Marker* marker = firstMarker()) {
        positionMs = marker->position;
        update();
    }
}

void TimelineRuler::markerAdded()
{
    update();
}

void TimelineRuler::markerRemoved()
{
    update();
}

void TimelineRuler::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::TextAntialiasing | QPainter::Antialiasing);
    painter.setFont(labelFont);
    const int offset = leftOffset();
    const int bottom = height() - 1;
    // Without a minor interval (no ticks, or a major interval shorter than the tick count) there is nothing to draw.
    const qint64 step = ticks > 0 ? bigInterval / ticks : 0;
    if (step > 0 && bigInterval > 0 && scale > 0) {
        const qint64 tStart = static_cast<qint64>(offset * scale);
        const qint64 tEnd = static_cast<qint64>(width() * scale + tStart);
        // One major interval before the first visible tick, so that a label starting left of the ruler shows its
        // visible part.
        const qint64 first = (tStart / step - ticks) * step;
        // With a step of 100 ms, 10 ticks and tStart at 1250, the loop starts at (12 - 10) * 100 =
        // 200.
        for (qint64 t = first; t < tEnd; t += step) {
            const bool major = t % bigInterval == 0;
            const int x = static_cast<int>(t / scale + 0.5) - offset;
            painter.setPen(tickColor);
            painter.drawLine(x, bottom, x, bottom - (major ? bigTick : smallTick));
            painter.setPen(labelColor);
            // Times before 0 carry no label.
            if (major && t >= 0)
                painter.drawText(QPoint(x + 2, bottom - 2 - smallTick), Format::formatFull(t, bigInterval < 1000));
        }
    }
    // Drawn after the ticks, so the picker lies over them.
    if (firstMarker())
        painter.drawPixmap(pickerRect().topLeft(), picker);
    const QRect repainted = event->rect();
    painter.setPen(delimiterColor);
    painter.drawLine(repainted.left(), repainted.top(), repainted.left(), repainted.bottom() + 1);
}

void TimelineRuler::changePosition(int x)
{
    const Composition::Marker* marker = firstMarker();
    const Composition::Object* shown = composition();
    if (!marker || !shown || !shown->range)
        return;
    // Near an edge the position change also scrolls, one scrollSpeed per call.
    if (x <= scrollMargin) {
        x = std::max(x, 0);
        if (scrollBar)
            scrollBar->setValue(scrollBar->value() - scrollSpeed);
    } else if (x >= width() - scrollMargin) {
        // With a width of 800 and a margin of 20, x stops at 780.
        x = width() - scrollMargin;
        if (scrollBar)
            scrollBar->setValue(scrollBar->value() + scrollSpeed);
    }
    // Computed after the scrolling, so it uses the new offset. An offset of 100, x at 50 and a
    // scale of 20 give 3000 ms.
    qint64 time = static_cast<qint64>((leftOffset() + x) * scale);
    time = std::max(shown->range->from, std::min(time, shown->range->to));
    positionMs = time;
    {
        // The block ends the chain's life before the repaint is requested.
        auto chain = markerChange(marker);
        chain.value->position = time;
        chain.value->user = true;
    }
    update();
}

void TimelineRuler::pushCursor()
{
    // Override cursors stack up. The flag allows one entry, so a single restore is enough.
    if (cursorPushed)
        return;
    QApplication::setOverrideCursor(Qt::SizeHorCursor);
    cursorPushed = true;
}

void TimelineRuler::popCursor()
{
    if (!cursorPushed)
        return;
    QApplication::restoreOverrideCursor();
    cursorPushed = false;
}

void TimelineRuler::mousePressEvent(QMouseEvent* event)
{
    changePosition(event->pos().x());
    dragging = true;
    pushCursor();
    event->accept(); // the ruler took the click: it goes no further up
}

void TimelineRuler::mouseMoveEvent(QMouseEvent* event)
{
    // During a drag the cursor stays, even when the mouse runs ahead of the picker.
    if (!dragging && !pickerRect().contains(event->pos()))
        popCursor();
    else
        pushCursor();
    if (event->buttons() & Qt::LeftButton)
        changePosition(event->pos().x());
    QFrame::mouseMoveEvent(event);
}

void TimelineRuler::mouseReleaseEvent(QMouseEvent* event)
{
    changePosition(event->pos().x());
    emit focusRequested();
    dragging = false;
    popCursor();
    event->accept();
}

void TimelineRuler::leaveEvent(QEvent* event)
{
    // A drag may leave the ruler; its release then takes the cursor back.
    if (!dragging)
        popCursor();
    QFrame::leaveEvent(event);
}

#include "moc_TimelineRuler.cpp"
