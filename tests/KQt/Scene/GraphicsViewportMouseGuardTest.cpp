#include "KQt/Scene/GraphicsViewportMouseGuard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

// Counts the mouse events that reach the widget after the guard.
class Viewport : public QWidget
{
public:
    int mouseEvents = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++mouseEvents; }
    void mouseReleaseEvent(QMouseEvent*) override { ++mouseEvents; }
};

void send(QWidget& widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

TEST(GraphicsViewportMouseGuard, GrabsWhileTheLeftButtonIsHeld)
{
    QWidget view;
    Viewport viewport;
    viewport.resize(50, 50);
    viewport.show();
    viewport.installEventFilter(new GraphicsViewportMouseGuard(&view));

    send(viewport, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    send(viewport, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(QWidget::mouseGrabber(), &viewport);
    // The left release frees the mouse even while another button is still down.
    send(viewport, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::RightButton);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(viewport.mouseEvents, 3); // nothing is swallowed
}

} // namespace
