#pragma once

#include "Korrin/URLKeys.h"

#include <QApplication>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <map>
#include <string>

namespace Korrin {
namespace App {

class CustomizationManager;
class LookAndFeelManager;
class SettingsManager;

// The framework's application object: a QApplication that holds the customization, the settings stores and the look
// and feel, answers web addresses by URL key, and catches exceptions that escape event handlers. The program derives
// its own application object from it. GUI thread only, except GetUrl and the customization getters, which read data
// that is fixed after start-up.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    void SetCustomizationManager(boost::shared_ptr<CustomizationManager> manager);
    boost::shared_ptr<CustomizationManager> GetCustomizationManager() const { return m_customizationManager; }

    // The stores and the look and feel the program configures; the common store may stay empty.
    boost::shared_ptr<SettingsManager> m_productSettings;
    boost::shared_ptr<SettingsManager> m_commonSettings;
    boost::shared_ptr<SettingsManager> m_emailSettings;
    boost::shared_ptr<LookAndFeelManager> m_lookAndFeelManager;

    // When set, main skips Start().
    bool SkipStart() const { return m_skipStart; }

    // Logs an exception that escapes an event handler (ERROR) and returns false instead of letting it unwind Qt.
    bool notify(QObject* receiver, QEvent* event) override;

    // Called once by main after the command line is parsed: arms the one automatic update-check request.
    virtual void Start();
    // Asks for a restart: quits; main then starts a new copy once this one has released its instance id.
    virtual void NeedToRestart();
    bool RestartRequested() const { return m_restartRequested; }

    // The web address of a URL key name, "{name}" placeholders filled from parameters; empty when none is configured.
    std::string GetUrl(const std::string& keyName, const std::map<std::string, std::string>& parameters) const;
    std::string GetUrl(URLKeys key, const std::map<std::string, std::string>& parameters) const;

    QString GetFullApplicationName() const;
    QString ApplicationName() const;

signals:
    void AutoUpdateCheckRequested();

private:
    boost::shared_ptr<CustomizationManager> m_customizationManager;
    bool m_skipStart = false;
    bool m_restartRequested = false;
};

} // namespace App
} // namespace Korrin
