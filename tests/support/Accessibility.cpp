/*
 * Runs a private session bus and reads other programs' user interfaces through the accessibility
 * bus that belongs to it. The constructor starts the bus, asks it for the accessibility bus's
 * address and puts that on the X display; the destructor undoes both. Queries run the gdbus tool
 * and pick the answer out of its printed text with regular expressions, so a failed call gives an
 * empty result and no error. Nothing is cached, so each query sees the program as it is at that
 * moment.
 */
#include "Accessibility.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStandardPaths>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");

// "('text',)", "(<'text'>,)" or the same with double quotes, as gdbus prints a string: the text, unescaped.
QString printedString(const QString& printed)
{
    // The back reference wants the same quote at both ends, since gdbus changes to double quotes
    // when the text holds a single one. The angle brackets mark a variant, the form in which a
    // property arrives.
    static const QRegularExpression quoted(R"(^\(<?(['"])(.*)\1>?,\)$)");
    const QRegularExpressionMatch match = quoted.match(printed);
    if (!match.hasMatch())
        return QString();
    const QString escaped = match.captured(2);
    QString text;
    for (int i = 0; i < escaped.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (escaped[i] != '\\' || i + 1 == escaped.size()) {
            text += escaped[i];
            continue;
        }
        const QChar next = escaped[++i];
        text += next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next;
    }
    return text;
}

// gdbus on the bus at `address` with the arguments; its standard output, trimmed, or empty when it failed.
QString gdbus(const QString& address, const QStringList& arguments)
{
    QProcess tool;
    tool.start("gdbus", QStringList { "call", "--address", address } + arguments);
    // A tool that could not be started ends here too, as waitForFinished() then returns false. One
    // that is still running after 30 seconds is killed when the QProcess is destroyed.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QString();
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

} // namespace

// A step that fails sets reason and returns, which leaves a11y empty. After that call() gives
// empty text and variables() adds nothing, so the object can still be used without a bus.
Accessibility::Accessibility()
{
    for (const char* tool : { "dbus-daemon", "gdbus" }) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            reason = QString("%1 is not installed").arg(tool);
            return;
        }
    }
    // The accessibility bus that this bus starts keeps its socket under these folders: each reader has its own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_RUNTIME_DIR", home.path());
    bus.setProcessEnvironment(environment);
    // --nofork keeps the daemon a direct child, which the destructor can stop. The address is
    // printed on standard output, descriptor 1.
    bus.start("dbus-daemon", { "--session", "--nofork", "--print-address=1" });
    if (!bus.waitForStarted(30000)) {
        reason = "the session bus did not start: " + bus.errorString();
        return;
    }
    const QDeadlineTimer deadline(90000);
    // One read may bring only part of the line, so output is collected until the line break. The
    // wait also ends when the daemon dies or 90 seconds have passed.
    while (!address.contains('\n') && bus.state() == QProcess::Running && !deadline.hasExpired()) {
        bus.waitForReadyRead(100);
        address += QString::fromUtf8(bus.readAllStandardOutput());
    }
    address = address.trimmed();
    if (address.isEmpty()) {
        reason = "the session bus gave no address: " + QString::fromUtf8(bus.readAllStandardError());
        return;
    }
    a11y = printedString(gdbus(address,
        { "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress" }));
    if (a11y.isEmpty()) {
        reason = "the accessibility bus did not start (at-spi2-core is not installed?)";
        return;
    }
    nameOnDisplay(a11y.toUtf8());
}

Accessibility::~Accessibility()
{
    // The property goes before the bus does, so no program is sent to an address where nothing
    // answers. An object that never wrote it leaves the display alone.
    if (named)
        nameOnDisplay(QByteArray());
    if (bus.state() == QProcess::NotRunning)
        return;
    bus.terminate();
    // terminate() only asks; a daemon still there after 10 seconds is killed.
    if (!bus.waitForFinished(10000)) {
        bus.kill();
        bus.waitForFinished(10000);
    }
}

// Sets the address on the root window, or deletes it when the value is empty. Without a display
// nothing happens and named stays false, so the destructor doesn't try either.
void Accessibility::nameOnDisplay(const QByteArray& value)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const Atom property = XInternAtom(display, "AT_SPI_BUS", False);
    const Window root = DefaultRootWindow(display);
    if (value.isEmpty()) {
        XDeleteProperty(display, root, property);
    } else {
        XChangeProperty(display, root, property, XA_STRING, 8, PropModeReplace,
            reinterpret_cast<const unsigned char*>(value.constData()), value.size());
        named = true;
    }
    // Xlib buffers requests. This waits until the server has handled them, so the property is in
    // place when the method returns.
    XSync(display, False);
    XCloseDisplay(display);
}

QProcessEnvironment Accessibility::variables() const
{
    QProcessEnvironment result;
    if (reason.isEmpty()) {
        result.insert("DBUS_SESSION_BUS_ADDRESS", address);
        // Qt otherwise waits for a sign that assistive technology is in use before it offers its
        // widgets on the bus.
        result.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }
    return result;
}

QString Accessibility::call(const QStringList& arguments) const
{
    return a11y.isEmpty() ? QString() : gdbus(a11y, arguments);
}

std::vector<Accessibility::Node> Accessibility::children(const Node& node) const
{
    // gdbus writes the type word before the first path of an array only, so it is optional here.
    // "([(':1.5', objectpath '/a'), (':1.5', '/b')],)" gives two nodes, each a bus name and a
    // path.
    static const QRegularExpression entry(R"(\('([^']*)', (?:objectpath )?'([^']*)'\))");
    const QString printed = call(
        { "--dest", node.first, "--object-path", node.second, "--method", "org.a11y.atspi.Accessible.GetChildren" });
    std::vector<Node> found;
    for (auto match = entry.globalMatch(printed); match.hasNext();) {
        const QRegularExpressionMatch next = match.next();
        found.emplace_back(next.captured(1), next.captured(2));
    }
    return found;
}

QString Accessibility::name(const Node& node) const
{
    return printedString(call({ "--dest", node.first, "--object-path", node.second, "--method",
        "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible", "Name" }));
}

QString Accessibility::role(const Node& node) const
{
    return printedString(call(
        { "--dest", node.first, "--object-path", node.second, "--method", "org.a11y.atspi.Accessible.GetRoleName" }));
}

bool Accessibility::hasState(const Node& node, int bit) const
{
    // "([uint32 1124075776, 0],)": the states' bits, the first 32 of them first.
    static const QRegularExpression states(R"(^\(\[(?:uint32 )?(\d+),)");
    const QRegularExpressionMatch match = states.match(
        call({ "--dest", node.first, "--object-path", node.second, "--method", "org.a11y.atspi.Accessible.GetState" }));
    // Only the first number is read, so bit has to be from 0 to 31. In 1124075776 bits 8 and 25
    // are set and bit 9 is not. A failed call counts as not set.
    return match.hasMatch() && (match.captured(1).toULongLong() >> bit & 1) != 0;
}

bool Accessibility::enabled(const Node& node) const
{
    return hasState(node, 8);
}

// Left and top may be negative, on a screen placed left of or above the main one. An answer of
// another form gives a null rectangle.
QRect Accessibility::extents(const Node& node) const
{
    // "((12, 34, 56, 78),)": left, top, width and height on the screen (coordinates of type 0).
    static const QRegularExpression rectangle(R"(^\(\((-?\d+), (-?\d+), (\d+), (\d+)\),\)$)");
    const QRegularExpressionMatch match = rectangle.match(call({ "--dest", node.first, "--object-path", node.second,
        "--method", "org.a11y.atspi.Component.GetExtents", "0" }));
    if (!match.hasMatch())
        return QRect();
    return QRect(
        match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(), match.captured(4).toInt());
}

// The pattern may match anywhere in the name, so a caller who wants the whole title must anchor
// it. The first match wins, and a node with empty strings means there was none.
Accessibility::Node Accessibility::window(const QRegularExpression& title) const
{
    // The programs on the accessibility bus, then their top-level windows.
    for (const Node& program : children({ "org.a11y.atspi.Registry", kRoot })) {
        for (const Node& window : children(program)) {
            // A window closed under a dialog's own event loop is still listed until that loop ends, hidden: bit 25
            // is "showing".
            if (title.match(name(window)).hasMatch() && hasState(window, 25))
                return window;
        }
    }
    return Node();
}

// Gives the texts of the labels in the window with this title, or an empty list if the bus is not
// up or no such window is showing. Each node costs two gdbus runs and a label a third, so large
// windows take time.
QStringList Accessibility::labels(const QString& title) const
{
    // A title's modified mark, left out, leaves its space behind in the accessible name.
    const QRegularExpression named("^" + QRegularExpression::escape(title.trimmed()) + " ?$");
    const Node shown = reason.isEmpty() ? window(named) : Node();
    if (shown.first.isEmpty())
        return {};
    QStringList result;
    std::vector<Node> pending { shown };
    while (!pending.empty()) {
        const Node node = pending.front();
        pending.erase(pending.begin());
        if (role(node) == "label")
            result << name(node);
        const std::vector<Node> below = children(node);
        // The children go to the front in their own order, which makes the walk depth first. For A
        // with children B and C, and D below B, the order is A, B, D, C.
        pending.insert(pending.begin(), below.begin(), below.end());
    }
    return result;
}
