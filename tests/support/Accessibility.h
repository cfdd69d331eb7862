// What the program's windows show in words, read as assistive technology reads them: over a session bus of the reader
// of its own, on which the accessibility bus starts, from a program started with its accessibility on. A label's
// accessible name is the text the user reads: a rich text's links as their words, never their markup. Each read is a
// gdbus call, which the program answers on its interface thread. Shared by the end-to-end tests and the benchmarks
// that run the whole program.
//
// The toolkit learns the accessibility bus's address from the X server (the AT_SPI_BUS property of the root window of
// the display named by DISPLAY, set while the reader lives) at once when the program starts; asked of the session bus
// alone, the answer may come after the toolkit tried to join the bus, and the program then never joins it. So a
// reader is made once the X server runs, and no program that should run without its accessibility is started on that
// display while a reader lives.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>
#include <vector>

class Accessibility
{
public:
    // One object of the accessibility tree: the bus name of its program and its object path; empty when none.
    using Node = std::pair<QString, QString>;

    // Starts the session bus and its accessibility bus, and names the latter on the X server.
    Accessibility();
    // Ends the bus, and with it the accessibility bus it started; takes the bus's name off the X server.
    ~Accessibility();
    Accessibility(const Accessibility&) = delete;
    Accessibility& operator=(const Accessibility&) = delete;

    // Empty when the texts can be read; else why not (the bus or its tools are not installed).
    QString missing() const { return reason; }
    // The environment variables with which a program's start talks to this bus with its accessibility on.
    QProcessEnvironment variables() const;
    // The texts of the labels in the program's window whose title is `title`, in the order of its widget tree; empty
    // when no such window is there.
    QStringList labels(const QString& title) const;

    // The first top-level window shown of a program on the bus whose title matches `title`; empty when none.
    Node window(const QRegularExpression& title) const;
    // The node's children, in the order of the widget tree.
    std::vector<Node> children(const Node& node) const;
    // Its accessible name (a label's or a button's text) and its role ("label", "push button").
    QString name(const Node& node) const;
    QString role(const Node& node) const;
    // Whether the user can use it (a button that is not greyed out); false when it could not be read.
    bool enabled(const Node& node) const;
    // Where it is on the screen; empty when it could not be read.
    QRect extents(const Node& node) const;

private:
    // gdbus on the accessibility bus with the arguments; its standard output, trimmed, or empty when it failed.
    QString call(const QStringList& arguments) const;
    // Whether the node's state has the bit of that number (AT-SPI's numbering); false when it could not be read.
    bool hasState(const Node& node, int bit) const;
    void nameOnDisplay(const QByteArray& value);

    QTemporaryDir home;
    QProcess bus;
    QString address; // the session bus
    QString a11y; // the accessibility bus
    QString reason;
    bool named = false; // whether this reader set the X server's AT_SPI_BUS
};
