/*
 * Checks small helpers that share no state: text and byte conversions, callbacks wrapped in
 * QObjects, a library path, window flags and an executor that runs once. The conversion cases go
 * there and back and compare with the input. The cases for callback objects are mostly about
 * lifetime: they count runs in a local variable and watch whether the object goes after its run,
 * with its parent or with its sender. Events are processed by hand, since no event loop runs
 * around the tests.
 */
#include "Korrin/Util/LambdaQt4.h"
#include "Korrin/Util/Paths.h"
#include "Korrin/Util/StringConversions.h"
#include "Korrin/Util/WidgetHelpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <vector>

using namespace Korrin::Util;

namespace {

TEST(StringConversions, Utf8RoundTripsKeepEveryCharacter)
{
    const std::string utf8 = "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xac"; // é, 日本, a clapper board
    const QString text = Utf8ToQString(utf8);
    EXPECT_EQ(text, QString::fromUtf8("Café 日本 🎬"));
    EXPECT_EQ(QStringToUtf8(text), utf8);

    // The length has to be given, as a string built from the literal alone would end at the zero.
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(Utf8ToQString(withNul).size(), 3);
    EXPECT_EQ(QStringToUtf8(Utf8ToQString(withNul)), withNul);
    EXPECT_TRUE(QStringToUtf8(QString()).empty());
}

TEST(StringConversions, PlainTextFromHtmlDropsTheMarkupOnly)
{
    struct Case
    {
        const char* html;
        const char* plain;
    };
    for (const Case& c : std::vector<Case> {
             { "<p>Hello <b>World</b></p>", "Hello World" },
             { "<html><head><style>p { color: red; }</style></head><body><p>Titel</p></body></html>", "Titel" },
             { "a &lt;b&gt; &amp; c", "a <b> & c" },
             { "just text", "just text" },
             { "", "" },
             { "<p></p>", "" },
             { "<p>caf\xc3\xa9</p>", "caf\xc3\xa9" },
         }) {
        SCOPED_TRACE(c.html);
        // trimmed() takes off white space at the ends, so the table compares the words and not the
        // line breaks a paragraph may add.
        EXPECT_EQ(PlainTextFromHtml(QString::fromUtf8(c.html)).trimmed(), QString::fromUtf8(c.plain));
    }
    // Two paragraphs stay apart.
    EXPECT_EQ(PlainTextFromHtml("<p>one</p><p>two</p>").simplified(), "one two");
}

TEST(StringConversions, BytesRoundTripExactlyWithZeros)
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    bytes.append('\0');
    const std::vector<unsigned char> vector = QByteArrayToVectorByte(bytes);
    // All 256 byte values and one more zero. The very first byte is a zero too, so a conversion
    // that treated the data as a C string would come out empty.
    ASSERT_EQ(vector.size(), size_t(257));
    EXPECT_EQ(vector[0], 0);
    EXPECT_EQ(vector[255], 255);
    EXPECT_EQ(VectorByteToQByteArray(vector), bytes);
    EXPECT_TRUE(VectorByteToQByteArray({}).isEmpty());
}

TEST(LambdaQt4, RunsOnEveryTickOfARepeatingTimer)
{
    QTimer timer;
    int runs = 0;
    auto* lambda = new LambdaQt4([&] { ++runs; }, &timer);
    QObject::connect(&timer, &QTimer::timeout, lambda, &LambdaQt4::execute);
    timer.start(1);
    // The timer fires only while events are processed, so the loop keeps processing them until the
    // third run.
    while (runs < 3)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    timer.stop();
    EXPECT_EQ(runs, 3);
}

TEST(LambdaQt4, DeleteAfterExecuteRunsOnceThenGoes)
{
    QObject parent;
    int runs = 0;
    QPointer<LambdaQt4> lambda = new LambdaQt4([&] { ++runs; }, &parent, true);
    lambda->execute();
    lambda->execute(); // before the deferred deletion
    EXPECT_EQ(runs, 1);
    // The deletion is waiting as a posted event. Asking for exactly this event type carries it out
    // here, without an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(lambda.isNull());
}

TEST(LambdaQt4, DiesWithItsParentWithoutRunning)
{
    int runs = 0;
    QPointer<LambdaQt4> lambda;
    {
        QObject parent;
        lambda = new LambdaQt4([&] { ++runs; }, &parent);
        // The queued call is still waiting when the block ends and the parent deletes the lambda.
        // Qt drops events posted to an object that is destroyed, so the processing below finds
        // nothing to run.
        QMetaObject::invokeMethod(lambda.data(), &LambdaQt4::execute, Qt::QueuedConnection);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(lambda.isNull());
    EXPECT_EQ(runs, 0);
}

TEST(Paths, LibraryFolderIsInTheMoviesLocation)
{
    const QString movies = QStandardPaths::standardLocations(QStandardPaths::MoviesLocation).value(0);
    EXPECT_EQ(GetKorrinLibraryPath("Korrin Library"), movies + "/Korrin Library");
}

TEST(WidgetHelpers, ZoomButtonGoesFromDialogsOnly)
{
    QDialog dialog;
    // The function gets only the native id, which winId() creates on demand, but the flags checked
    // are the QDialog's own. The id therefore has to lead back to the widget.
    disableWidgetZoomButton(dialog.winId());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowCloseButtonHint);

    // This dialog asks for the button outright, so its absence afterwards can only be the
    // function's work.
    QDialog withButton(nullptr, Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    disableWidgetZoomButton(withButton.winId());
    EXPECT_FALSE(withButton.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(withButton.windowFlags() & Qt::WindowCloseButtonHint);

    disableWidgetZoomButton(WId(0)); // no such window: nothing happens

    QWidget widget;
    RemoveMacFocusBorder(&widget);
    EXPECT_FALSE(widget.testAttribute(Qt::WA_MacShowFocusRect));
}

} // namespace

#include "Korrin/Util/OneTimeExecutor.h"

#include <functional>
#include <stdexcept>

namespace {

// A sender with one real signal and one plain member, for connections that must work and one that
// must be refused. Q_OBJECT in a source file needs the moc output included at the end of that same
// file.
class Emitter : public QObject
{
    Q_OBJECT
public:
    void notASignal() { }
signals:
    void ready();
};

// An executor on the emitter's ready(), named in Qt's string form or as a member of the emitter's class.
OneTimeExecutor* executorOn(Emitter* emitter, bool typed, const boost::function<void(QObject*)>& function)
{
    if (typed)
        return new OneTimeExecutor(emitter, &Emitter::ready, function);
    // SIGNAL() makes a string that Qt looks up when connecting, so a wrong name shows only at run
    // time; the typed form above is checked by the compiler.
    return new OneTimeExecutor(emitter, SIGNAL(ready()), function);
}

TEST(OneTimeExecutor, RunsAtTheFirstEmissionOnlyWithTheSender)
{
    for (const bool typed : { false, true }) {
        SCOPED_TRACE(typed ? "typed signal" : "signal in string form");
        Emitter emitter;
        int runs = 0;
        QObject* seen = nullptr;
        executorOn(&emitter, typed, [&](QObject* sender) {
            ++runs;
            seen = sender;
            emit emitter.ready(); // re-entrant emission from inside the call adds nothing
        });
        emit emitter.ready();
        emit emitter.ready();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(seen, &emitter);
    }
}

TEST(OneTimeExecutor, DiesWithItsSenderAndRejectsUnknownSignals)
{
    for (const bool typed : { false, true }) {
        SCOPED_TRACE(typed ? "typed signal" : "signal in string form");
        int runs = 0;
        {
            Emitter emitter;
            executorOn(&emitter, typed, [&](QObject*) { ++runs; });
        }
        // The emitter went without ever emitting, and its destruction must not count as an
        // emission.
        EXPECT_EQ(runs, 0);
    }

    Emitter emitter;
    const auto expectRejected = [&](const std::function<void()>& make) {
        try {
            make();
            ADD_FAILURE() << "an unknown signal was accepted";
        } catch (const std::logic_error& error) {
            // rfind() with position 0 looks at the start only and gives 0 if the message begins
            // with this text, so the details that follow it may vary.
            EXPECT_EQ(std::string(error.what()).rfind("Failed to connect signal and slot\n", 0), 0u) << error.what();
        }
    };
    expectRejected([&] { OneTimeExecutor executor(&emitter, SIGNAL(noSuchSignal()), [](QObject*) {}); });
    // A member that is no signal compiles, and is refused when connected.
    expectRejected([&] { OneTimeExecutor executor(&emitter, &Emitter::notASignal, [](QObject*) {}); });
    // A refused executor must not stay behind as a child of the emitter.
    EXPECT_TRUE(emitter.children().isEmpty());
}

} // namespace

#include "UtilTest.moc"
