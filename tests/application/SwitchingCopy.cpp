// The program as a user runs it who answers "Switch" to the interrupt-or-switch question: the real start-up, plus a
// watcher armed as soon as the application object exists that clicks "Switch" once the question is shown.
#include "Startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

void answerSwitch()
{
    auto* watcher = new QTimer(QCoreApplication::instance());
    QObject::connect(watcher, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QLatin1String("Switch"))
                    button->click();
    });
    watcher->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(answerSwitch)

int main(int argc, char* argv[])
{
    return runGuarded([&] { return runSplicerly(argc, argv); });
}
