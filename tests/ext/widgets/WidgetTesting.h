#pragma once

// Synthesized mouse events go through the widget's window, as real input does: to the child under the pointer,
// to the widget that holds the press, and through open popups.
#define QTEST_QPA_MOUSE_HANDLING
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace WidgetTesting {

// Shows the widget as a window of its own at a given place and waits until it can take input.
inline void showWindow(QWidget& widget, const QPoint& position = QPoint(100, 300))
{
    widget.move(position);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

// One notch (or delta / 120 notches) of a vertical wheel over pos.
inline bool wheel(QWidget* widget, const QPoint& pos, int delta)
{
    QWheelEvent event(QPointF(pos), QPointF(widget->mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

inline QImage renderImage(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Collects Qt's warnings while it lives.
class WarningCatcher
{
public:
    WarningCatcher()
    {
        s_messages = &m_messages;
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                s_messages->push_back(text);
        });
    }
    ~WarningCatcher()
    {
        qInstallMessageHandler(m_previous);
        s_messages = nullptr;
    }
    const std::vector<QString>& messages() const { return m_messages; }

private:
    static inline std::vector<QString>* s_messages = nullptr;
    std::vector<QString> m_messages;
    QtMessageHandler m_previous;
};

} // namespace WidgetTesting
