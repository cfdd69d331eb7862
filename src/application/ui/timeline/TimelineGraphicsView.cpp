/*
 * Handles input for the timeline view and loads the picture for the invitation. Wheel turns go to
 * a scroll bar or out as a signal, arrow keys go to the scene, and a mouse release is handled by
 * the base view before focus is asked for. The picture is cached by its path.
 */
#include "TimelineGraphicsView.h"

#include "StepMaker.h"
#include "TimelineScene.h"

#include "KQt/Scene/GraphicsViewportMouseGuard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>

TimelineGraphicsView::TimelineGraphicsView(QWidget* parent)
    : QGraphicsView(parent)
{
    // The pictures the theme may name, from this static library's own resources.
    Q_INIT_RESOURCE(timeline);
    // Mouse events arrive at the viewport, not at the view, so the filter has to sit there.
    viewport()->installEventFilter(new GraphicsViewportMouseGuard(this));
}

QPixmap TimelineGraphicsView::invitationPixmap() const
{
    if (m_invitationPixmapTpl.isEmpty())
        return QPixmap();
    // The language code comes from a translation catalogue and becomes part of a path: only a plain code is taken.
    QString locale = QCoreApplication::translate("TimelineGraphicsView", "currentLocale");
    static const QRegularExpression plainCode(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!plainCode.match(locale).hasMatch())
        locale = QStringLiteral("en");
    const QString path = m_invitationPixmapTpl.arg(locale);
    // A failed load is remembered too: the null pixmap stays until the path changes.
    if (path != invitationPath) {
        invitationPath = path;
        invitation = QPixmap(path);
    }
    return invitation;
}

void TimelineGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    QGraphicsView::mouseReleaseEvent(event);
    emit focusRequested();
}

void TimelineGraphicsView::wheelEvent(QWheelEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The comparison is exact: Control and Shift together fall to the last branch and scroll
    // through time.
    if (modifiers == Qt::ShiftModifier) {
        QCoreApplication::sendEvent(verticalScrollBar(), event);
    } else if (modifiers == Qt::ControlModifier) {
        const QPoint angle = event->angleDelta();
        // A wheel turned only sideways has y at 0, so x is used.
        emit scaleChanged(angle.y() != 0 ? angle.y() : angle.x());
    } else {
        QCoreApplication::sendEvent(horizontalScrollBar(), event);
    }
}

void TimelineGraphicsView::keyPressEvent(QKeyEvent* event)
{
    // Done first, so that the early return leaves the event unaccepted as well. The base handler
    // is not called, so arrows do not scroll the view.
    event->ignore();
    auto* timelineScene = qobject_cast<TimelineScene*>(scene());
    if (!timelineScene)
        return;
    switch (event->key()) {
    case Qt::Key_Left:
        timelineScene->makeStep(StepMaker::Left);
        break;
    case Qt::Key_Up:
        timelineScene->makeStep(StepMaker::Up);
        break;
    case Qt::Key_Right:
        timelineScene->makeStep(StepMaker::Right);
        break;
    case Qt::Key_Down:
        timelineScene->makeStep(StepMaker::Down);
        break;
    default:
        break;
    }
}

#include "moc_TimelineGraphicsView.cpp"
