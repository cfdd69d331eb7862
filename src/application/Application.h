#pragma once

#include "Korrin/App/Application.h"

#include <QEventLoop>
#include <QSet>
#include <QString>
#include <QTimer>

#include <boost/shared_ptr.hpp>

#include <string>

namespace Korrin {
namespace App {
class ActionParser;
class LookAndFeelManager;
} // namespace App
} // namespace Korrin

// The program's application object, created first by main and destroyed last. It starts the media core and the OpenGL
// manager for its lifetime, configures customization, settings stores, translations and look and feel, installs the
// action handlers, turns system file-open requests for projects into openProjectRequested, and runs the quit
// protocol: before the main loop returns, every visible parentless window is closed and the process waits (in a
// nested loop) until no controller that reported busy is still busy. GUI thread only.
class Application : public Korrin::App::Application
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    static void initializeCore();
    static void deinitializeCore();

    // Customization, stores, translation domains, look and feel and style sheet; run by the constructor.
    void configure(int argc, char** argv);
    // The action parser and its handlers; run by the constructor.
    void initActions();

    QString singleInstanceId() const;
    Korrin::App::ActionParser* actionParser() const { return m_actionParser; }

    // The one way to quit besides closing the main window: closes the windows first and quits only if all closed.
    void requestQuit();
    void NeedToRestart() override;

    // The senders that reported busy and not yet idle.
    int busySenderCount() const { return m_busySenders.size(); }

protected:
    bool event(QEvent* event) override;

signals:
    void openProjectRequested(QString path);

public slots:
    void senderIsIdle();
    void senderIsBusy();
    void prepareToQuit();
    void tryQuitting();
    void handleLocaleChanged(std::string locale);
    void waitForSenders();

private:
    // The store of the look-and-feel keys: the common store when there is one.
    boost::shared_ptr<Korrin::App::SettingsManager> lookAndFeelStore() const;
    // Closes every visible parentless window; false when one refused.
    bool closeTopLevelWindows();
    void finish();
    void logBusySenders() const;

    Korrin::App::ActionParser* m_actionParser = nullptr;
    boost::shared_ptr<Korrin::App::LookAndFeelManager> m_lookAndFeel;
    bool m_restartPending = false;
    bool m_quitting = false;
    QSet<QObject*> m_busySenders;
    QEventLoop m_waitLoop;
    QTimer m_busyReport;
};
