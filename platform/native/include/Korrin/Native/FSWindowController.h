// FSWindowController: watches the full-screen window of the preview and asks its executor, once, to leave full screen
// when the user closes that window or the window manager takes it out of full screen (its own full-screen key).
// Resizes are ignored: the window manager resizes a window after it went full screen, which is no request to leave.
// "Making it the delegate" of the window is installing it as the window widget's event filter; "clearing the
// delegate" is removing it. The executor must have an invokable toggleFullScreen(). GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace Korrin {
namespace Native {

class FSWindowController : public QObject
{
    Q_OBJECT

public:
    explicit FSWindowController(QObject* parent = nullptr);

    // Not owned; may go at any time.
    void setExecutor(QObject* executor) { m_executor = executor; }
    QObject* executor() const { return m_executor; }
    // Starts watching the window; it counts as in full screen once the window system has confirmed that state.
    void watch(QWidget* window);

protected:
    // A close request is refused (the window stays until the executor has left full screen) and turned into the
    // toggle; a window-state change that leaves full screen after the window reached it likewise.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle();

    QPointer<QObject> m_executor;
    bool alreadyDone = false;
    bool reachedFullScreen = false;
};

} // namespace Native
} // namespace Korrin
