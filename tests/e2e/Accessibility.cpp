/*
 * Starts a private D-Bus session bus, has a Qt program publish its accessibility tree there, and
 * reads the labels of one of its windows back as text. The constructor launches the bus and
 * collects its address, prepare() passes that address to a session, and labels() walks the tree by
 * running gdbus once per question. A failed start leaves a text in `reason`, after which labels()
 * returns an empty list without asking.
 */
#include "Accessibility.h"

#include <QRegularExpression>
#include <QStandardPaths>

#include <utility>
#include <vector>

namespace EndToEnd {

namespace {

const QString kRoot = QStringLiteral("/org/a11y/atspi/accessible/root");

using Node = std::pair<QString, QString>; // the bus name of its program, its object path

// "('text',)", "(<'text'>,)" or the same with double quotes, as gdbus prints a string: the text, unescaped.
QString printedString(const QString& printed)
{
    // The closing quote must equal the opening one, so a text with an apostrophe, printed as
    // ("it's",), is read whole. (<'Open'>,) gives Open.
    static const QRegularExpression quoted(R"(^\(<?(['"])(.*)\1>?,\)$)");
    const QRegularExpressionMatch match = quoted.match(printed);
    // The empty output of a failed call ends here too, so callers see a failure as an empty text.
    if (!match.hasMatch())
        return QString();
    const QString escaped = match.captured(2);
    QString text;
    for (int i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\' || i + 1 == escaped.size()) {
            text += escaped[i];
            continue;
        }
        // Stepping over the escaped character keeps it from being read as a new escape: a doubled
        // backslash followed by n gives one backslash and an n, not a line break.
        const QChar next = escaped[++i];
        text += next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next;
    }
    return text;
}

} // namespace

Accessibility::Accessibility()
{
    for (const char* tool : { "dbus-daemon", "gdbus" }) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            reason = QString("%1 is not installed").arg(tool);
            return;
        }
    }
    // The accessibility bus that this bus starts keeps its socket under these folders: each test has its own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_RUNTIME_DIR", home.path());
    bus.setProcessEnvironment(environment);
    // Without forking, the daemon stays this QProcess's own child, so its state can be watched
    // below and the destructor can stop it.
    bus.start("dbus-daemon", { "--session", "--nofork", "--print-address=1" });
    if (!bus.waitForStarted(30000)) {
        reason = "the session bus did not start: " + bus.errorString();
        return;
    }
    // The address may arrive in pieces, so output is gathered until its line break. A daemon that
    // exits early ends the wait as well.
    waitFor([&] {
        bus.waitForReadyRead(100);
        address += QString::fromUtf8(bus.readAllStandardOutput());
        return address.contains('\n') || bus.state() == QProcess::NotRunning;
    });
    address = address.trimmed();
    if (address.isEmpty())
        reason = "the session bus gave no address: " + QString::fromUtf8(bus.readAllStandardError());
}

Accessibility::~Accessibility()
{
    stopProcess(bus);
}

// Has to run before the session starts its program, which takes its environment at launch.
void Accessibility::prepare(Session& session) const
{
    session.setVariable("DBUS_SESSION_BUS_ADDRESS", address);
    session.setVariable("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
}

// The address is a parameter because labels() talks to two buses. Failing to start, running past
// 30 seconds and a non-zero exit all give an empty string.
QString Accessibility::call(const QString& address, const QStringList& arguments)
{
    QProcess gdbus;
    gdbus.start("gdbus", QStringList { "call", "--address", address } + arguments);
    if (!gdbus.waitForFinished(30000) || gdbus.exitStatus() != QProcess::NormalExit || gdbus.exitCode() != 0)
        return QString();
    return QString::fromUtf8(gdbus.readAllStandardOutput()).trimmed();
}

QStringList Accessibility::labels(const QString& title) const
{
    if (!reason.isEmpty())
        return {};
    // The accessibility bus is separate from the session bus, which is asked here for its address.
    const QString a11y = printedString(call(address,
        { "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress" }));
    if (a11y.isEmpty())
        return {};
    const auto children = [&](const Node& node) {
        // gdbus writes the objectpath prefix on the first path of a list and leaves it off later
        // ones, so it is optional.
        static const QRegularExpression entry(R"(\('([^']*)', (?:objectpath )?'([^']*)'\))");
        const QString printed = call(a11y,
            { "--dest", node.first, "--object-path", node.second, "--method",
                "org.a11y.atspi.Accessible.GetChildren" });
        std::vector<Node> found;
        for (auto match = entry.globalMatch(printed); match.hasNext();) {
            const QRegularExpressionMatch next = match.next();
            found.emplace_back(next.captured(1), next.captured(2));
        }
        return found;
    };
    const auto text = [&](const Node& node, const QStringList& method) {
        return printedString(call(a11y, QStringList { "--dest", node.first, "--object-path", node.second } + method));
    };
    const auto name = [&](const Node& node) {
        return text(node, { "--method", "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible", "Name" });
    };
    const auto role = [&](const Node& node) {
        return text(node, { "--method", "org.a11y.atspi.Accessible.GetRoleName" });
    };

    // The programs on the accessibility bus, their top-level windows, then the labels of the window asked for.
    for (const Node& program : children({ "org.a11y.atspi.Registry", kRoot })) {
        for (const Node& window : children(program)) {
            // A title's modified mark, left out, leaves its space behind in the accessible name.
            if (name(window).trimmed() != title.trimmed())
                continue;
            QStringList result;
            std::vector<Node> pending { window };
            // Children go to the front of the list, so labels come depth first: if a window holds
            // A and B, and A holds C, the order is A, C, B.
            while (!pending.empty()) {
                const Node node = pending.front();
                pending.erase(pending.begin());
                if (role(node) == "label")
                    result << name(node);
                const std::vector<Node> below = children(node);
                pending.insert(pending.begin(), below.begin(), below.end());
            }
            return result;
        }
    }
    // An empty list can mean no such window, a window without labels or a failed query.
    return {};
}

} // namespace EndToEnd
