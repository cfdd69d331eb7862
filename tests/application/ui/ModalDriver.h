// Acts on the next modal box of a test as soon as it is shown, from inside the box's own event loop, and keeps what
// the box showed.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace DialogTest {

// Filled before the act runs, so it can be read after the box has gone. `seen` stays false if no
// box came up; `parent` is a plain pointer, good only while that widget lives.
struct Shown
{
    bool seen = false;
    QWidget* parent = nullptr;
    QString title;
    QString text; // as the user reads it
    QStringList buttons;
    Qt::WindowFlags flags;
    bool modal = false;
};

// Must exist before the call that opens the box, since that call blocks; the timer then fires
// within the box's event loop. It serves one box.
class ModalDriver
{
public:
    using Act = std::function<void(QDialog*)>;

    explicit ModalDriver(Act act)
        : m_act(std::move(act))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }

    const Shown& shown() const { return m_shown; }

    // Clicks the button that reads `text`.
    static Act click(const QString& text)
    {
        // The text is captured by value because the act runs later, when the caller's string may
        // be gone.
        return [text](QDialog* dialog) {
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
                if (button->text() == text) {
                    button->click();
                    return;
                }
            }
            ADD_FAILURE() << "no button " << text.toStdString();
            // Without this the box would stay open and the test would hang in its event loop.
            dialog->reject();
        };
    }

private:
    void poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the act, which may run the event loop itself; a further tick would
        // otherwise start the act again on the same box.
        m_timer.stop();
        m_shown.seen = true;
        m_shown.parent = dialog->parentWidget();
        m_shown.title = dialog->windowTitle();
        m_shown.flags = dialog->windowFlags();
        m_shown.modal = dialog->isModal() || dialog->windowModality() != Qt::NonModal;
        if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
            const QString text = box->text();
            // Follows the box's own format setting, so "<b>Save</b>" is kept as "Save" when shown
            // as rich text and as it stands when plain.
            const bool rich
                = box->textFormat() == Qt::RichText || (box->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
            m_shown.text = rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
            for (QAbstractButton* button : box->buttons())
                m_shown.buttons << button->text();
        }
        // Comes last because the act may close the box.
        m_act(dialog);
    }

    Act m_act;
    QTimer m_timer;
    Shown m_shown;
};

} // namespace DialogTest
