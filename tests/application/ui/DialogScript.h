// Drives a chain of modal dialogs as a user would (ModalDriver acts on one box): a list of steps, each waiting for a
// modal dialog of its kind (and, when given, for a condition on it) to be the active modal widget, then acting on it.
// The steps run from timers, so they also run inside the nested loops the dialogs open.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace DialogTest {

class DialogScript
{
public:
    // A 0 ms interval looks on every pass of the event loop: a step then acts before any timer of the dialog's own.
    explicit DialogScript(int intervalMs = 20)
    {
        timer.setInterval(intervalMs);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start();
    }

    // Acts on the next modal dialog of type D once `ready` holds for it.
    template <class D>
    DialogScript& on(const std::function<void(D*)>& act, const std::function<bool(D*)>& ready = nullptr)
    {
        steps.push_back({ [ready](QWidget* widget) {
                             auto* dialog = qobject_cast<D*>(widget);
                             return dialog && dialog->isVisible() && (!ready || ready(dialog));
                         },
            [act](QWidget* widget) { act(qobject_cast<D*>(widget)); } });
        return *this;
    }

    bool finished() const { return steps.empty(); }
    // The kinds of modal dialogs seen, in order of their first appearance as the active one.
    std::vector<std::string> seen;

private:
    struct Step
    {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };

    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && (seen.empty() || seen.back() != modal->metaObject()->className()))
            seen.push_back(modal->metaObject()->className());
        if (steps.empty() || !modal || !steps.front().matches(modal))
            return;
        const Step step = steps.front();
        steps.pop_front();
        // Acted on from a timer of its own: a timer does not fire again while its handler runs, and the action may
        // open the next dialog's loop, in which the polling has to go on.
        QPointer<QWidget> target(modal);
        QTimer::singleShot(0, [step, target] {
            if (target)
                step.act(target);
        });
    }

    QTimer timer;
    std::deque<Step> steps;
};

} // namespace DialogTest
