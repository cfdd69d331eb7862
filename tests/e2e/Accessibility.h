// What the program's windows show in words, read as assistive technology reads them: over a session bus of the test
// of its own, on which the accessibility bus starts, from a program started with its accessibility on. A label's
// accessible name is the text the user reads: a rich text's links as their words, never their markup.
#pragma once

#include "Session.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace EndToEnd {

class Accessibility
{
public:
    // Starts the session bus.
    Accessibility();
    // Ends the bus, and with it the accessibility bus it started.
    ~Accessibility();
    Accessibility(const Accessibility&) = delete;
    Accessibility& operator=(const Accessibility&) = delete;

    // Empty when the texts can be read; else why not (the bus or its tools are not installed).
    QString missing() const { return reason; }
    // Sets the session's next starts to talk to this bus with their accessibility on.
    void prepare(Session& session) const;
    // The texts of the labels in the program's window whose title is `title`, in the order of its widget tree; empty
    // when no such window is there.
    QStringList labels(const QString& title) const;

private:
    // gdbus on `address` with the arguments; its standard output, trimmed, or empty when it failed.
    static QString call(const QString& address, const QStringList& arguments);

    QTemporaryDir home;
    QProcess bus;
    QString address;
    QString reason;
};

} // namespace EndToEnd
