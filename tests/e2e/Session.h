// One user's desk for the real program: the `splicerly` binary started as a child process on the X server of the
// test (xvfb-run), with a home, settings, run-time and resource folders of its own, driven by real X input through
// xdotool: keys and text go to the focused window, as a person's typing would. Each session has its own instance
// id, so sessions of parallel tests never wait for one another.
#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <memory>

namespace EndToEnd {

// How long the program may take to reach a state it will reach: a sanitized build starts in 5-20 s on a loaded
// machine. The waits end as soon as the state is there.
constexpr int kReachMs = 90000;

// The screen of the test's X server.
constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1000;

// Polls `done` every 100 ms; false when it still fails after `ms`.
bool waitFor(const std::function<bool()>& done, int ms = kReachMs);

class Session
{
public:
    Session();
    // Kills a program still running and frees its instance id.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // A path in the user's home; its folder is made.
    QString path(const QString& relative) const;
    // Where the program keeps new projects and their autosave.
    QString projectsFolder() const;

    // Sets a value in the program's settings file, as the preferences would, for its next starts.
    void setSetting(const QString& key, const QVariant& value);
    // Gives the web address key (such as "HELP_URL_menu") an address in the installation's customization, for the
    // program's next starts.
    void setWebAddress(const QString& key, const QString& address);
    // Sets an environment variable of the program's next starts.
    void setVariable(const QString& name, const QString& value) { variables.insert(name, value); }
    void setVariables(const QProcessEnvironment& added) { variables.insert(added); }

    // Starts the program with the arguments, as a desktop would: in the home folder.
    void start(const QStringList& arguments = {});
    bool running() const;
    qint64 processId() const;
    // SIGKILL, then waits for the process to be gone.
    void kill();
    // Waits for the program to end by itself; its exit code, or -1 when it did not end in time or crashed.
    int waitForExit(int ms = kReachMs);
    // What the program wrote on its error channel so far, over all its starts.
    QString log() const;

    // The id of a shown window of the program whose title contains `title`; empty when none shows up in time.
    QString waitForWindow(const QString& title, int ms = kReachMs) const;
    // The shown windows of the program, by id, with their titles.
    QStringList windows() const;
    QString windowTitle(const QString& window) const;
    // Whether no shown window of the program has `title` in its title any more.
    bool waitForWindowGone(const QString& title, int ms = kReachMs) const;

    // Gives the window the keyboard focus, then presses the keys in turn (xdotool names: "ctrl+s", "Return"). An empty
    // window leaves the focus where it is, as on a widget being edited.
    void keys(const QString& window, const QStringList& keys) const;
    // Gives the window the keyboard focus (an empty window: leaves it), then types the text.
    void type(const QString& window, const QString& text) const;

    // Presses the left mouse button at (x, y) of the screen and lets it go there.
    void click(int x, int y) const;
    // Clicks at (x, y) of the window's inside, counted from its top left corner.
    void clickIn(const QString& window, int x, int y) const;
    void doubleClick(int x, int y) const;
    // Drags with the left mouse button from (x, y) to (toX, toY) in small steps, as a hand would.
    void drag(int x, int y, int toX, int toY) const;
    // Drags as a quick hand does: the pointer is on its way before the program has taken the press.
    void quickDrag(int x, int y, int toX, int toY) const;
    // Keeps a picture of the screen in the test artefacts as `name`.png.
    void screenshot(const QString& name) const;
    // A picture of the screen as it is now; null when it could not be taken.
    QImage grab() const;

    // The recent-projects list of the program's settings, most recent first.
    QStringList recentProjects() const;

private:
    void focus(const QString& window) const;
    QString root(const QString& relative) const;
    QString settingsFile() const;

    QTemporaryDir folder;
    QString instanceId;
    QProcessEnvironment variables;
    std::unique_ptr<QProcess> program;
};

// Asks a helper process of the test to end, kills it after 10 s, and waits for it to be gone.
void stopProcess(QProcess& process);

// Runs xdotool with the arguments; its standard output, trimmed. Empty when it failed.
QString xdotool(const QStringList& arguments);

} // namespace EndToEnd
