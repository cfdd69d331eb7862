// Qt's file dialog behind the standard choosers, under the offscreen platform, driven by typing into it from inside
// its modal loop.
#include "Korrin/Gui/StandardDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

using Korrin::Gui::StandardDialogs;

// Acts on each new modal window in turn as soon as it is shown, and keeps what each was.
class ModalScript
{
public:
    using Act = std::function<void(QWidget*)>;

    // Build the script before calling a chooser: the call blocks in its modal loop, and the timers
    // started here fire from inside that loop. The acts are used in the order given.
    explicit ModalScript(std::deque<Act> acts)
        : m_acts(std::move(acts))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
        m_watchdog.setSingleShot(true);
        // The limit of 60 seconds covers the life of the script, not one window, and giveUp() does
        // not ask whether the acts are used up. A script should therefore end with the choosers it
        // serves.
        QObject::connect(&m_watchdog, &QTimer::timeout, [this] { giveUp(); });
        m_watchdog.start(60000);
    }

    const QList<QWidget*>& seen() const { return m_seen; }
    // True once the last act has been taken from the queue, which happens shortly before that act
    // runs.
    bool done() const { return m_acts.empty(); }
    QStringList kinds() const { return m_kinds; }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // Comparing with the last window gives one act to a window however often the timer fires.
        // A chooser that comes back after a question was answered differs from that question, so
        // it counts as new and takes the next act.
        if (!modal || !modal->isVisible() || modal == m_last || m_acts.empty())
            return;
        m_last = modal;
        m_seen << modal;
        m_kinds << modal->metaObject()->className();
        // The act is copied because pop_front() destroys the queued one. It is removed before it
        // runs, so a nested window finds the next act at the front.
        const Act act = m_acts.front();
        m_acts.pop_front();
        // Acting may open a nested modal loop (an overwrite question), during which this timer must keep polling: a
        // timer is not fired again while its own slot runs.
        QTimer::singleShot(0, modal, [act, modal] { act(modal); });
    }

    // A chooser that ignores its script would hold the test forever: close whatever is open and fail.
    void giveUp()
    {
        ADD_FAILURE() << "modal windows left unanswered; seen: " << m_kinds.join(", ").toStdString();
        // Without this, polling could start further acts while processEvents() runs below. The
        // failure is already recorded, so an empty queue hides nothing.
        m_acts.clear();
        // Windows may be nested, as with a question over a chooser. The active one is closed
        // first, then events run so that the next one can become active.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            QApplication::processEvents();
        }
    }

    std::deque<Act> m_acts;
    QTimer m_timer;
    QTimer m_watchdog;
    // A guarded pointer: the next chooser may be built where the last one was.
    QPointer<QWidget> m_last;
    QList<QWidget*> m_seen;
    // Class names are kept as text because a window may be gone by the time the test asks what it
    // was.
    QStringList m_kinds;
};

// Makes an act that enters `name` in a chooser and presses its accept button. The object names
// looked up belong to Qt's own file dialog, so a native one would not do. A failed ASSERT leaves
// just the act: the chooser stays open until the watchdog closes it.
ModalScript::Act type(const QString& name)
{
    return [name](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nullptr, edit);
        // As a user types: into the focused name field of the active chooser.
        QApplication::setActiveWindow(dialog);
        edit->setFocus(Qt::OtherFocusReason);
        // A chooser may open with a proposed name, such as "New Project.zvrj", and the typed keys
        // would be added to it.
        edit->clear();
        QTest::keyClicks(edit, name);
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(nullptr, buttons);
        QPushButton* accept = nullptr;
        // The button is found by its role because its label depends on the kind of chooser.
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                accept = qobject_cast<QPushButton*>(button);
        }
        ASSERT_NE(nullptr, accept);
        // A disabled button ignores click(), and the chooser would then wait for the watchdog. The
        // message shows the text that was refused.
        EXPECT_TRUE(accept->isEnabled()) << qPrintable(edit->text());
        accept->click();
    };
}

// Moves the file type list one entry down, as the arrow key does, then types `name`.
ModalScript::Act nextFilterThenType(const QString& name)
{
    // `name` is captured by value because the act runs from a timer, long after this function has
    // returned.
    return [name](QWidget* dialog) {
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(nullptr, types);
        QTest::keyClick(types, Qt::Key_Down);
        // The act made by type() runs at once on the same window, so the two steps use up one
        // place in the script.
        type(name)(dialog);
    };
}

ModalScript::Act escape()
{
    return [](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); };
}

// Makes an act for a message box. The box must offer `which`, since button() returns null for a
// button it does not have.
ModalScript::Act answer(QMessageBox::StandardButton which)
{
    return [which](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        ASSERT_NE(nullptr, box);
        box->button(which)->click();
    };
}

// Creates an empty file, or empties an existing one. A failed ASSERT here ends this helper but not
// the calling test.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

const QString projects = QStringLiteral("Project files (*.zvrj)");

// Gives each test a temporary folder of its own, which QTemporaryDir removes with its contents
// afterwards, so files of one test cannot raise an overwrite question in another.
class QtChooser : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(QtChooser, SaveGivesTheTypedNameTheFilterExtension)
{
    ModalScript script({ type("movie") });
    QString selected = projects;
    // "movie" has no extension, so the pattern *.zvrj supplies it and the result is movie.zvrj.
    // The proposed name must leave no trace.
    EXPECT_EQ(path("movie.zvrj"),
        StandardDialogs::getSaveFileName(nullptr, "Save Project", path("New Project.zvrj"), projects, &selected,
            QFileDialog::HideNameFilterDetails));
    EXPECT_TRUE(script.done());
    EXPECT_EQ(projects, selected);
}

TEST_F(QtChooser, SaveFollowsTheEntryTheUserSwitchesTo)
{
    ModalScript script({ nextFilterThenType("copy") });
    // Entries are separated by two semicolons. The list starts on the project entry, and one step
    // down reaches the backup entry, which must decide both the added extension and the filter
    // written back.
    const QString filter = projects + ";;Backup files (*.bak)";
    QString selected = projects;
    EXPECT_EQ(path("copy.bak"),
        StandardDialogs::getSaveFileName(
            nullptr, "Save Project", m_dir.path(), filter, &selected, QFileDialog::HideNameFilterDetails));
    EXPECT_TRUE(script.done());
    EXPECT_EQ("Backup files (*.bak)", selected);
}

TEST_F(QtChooser, SaveAsksBeforeReplacingAnExistingFile)
{
    touch(path("film.zvrj"));
    {
        // The block ends this script, and with it its timers, before the second one starts.
        ModalScript script({ type("film"), answer(QMessageBox::Yes) });
        EXPECT_EQ(path("film.zvrj"),
            StandardDialogs::getSaveFileName(
                nullptr, "Save Project", m_dir.path(), projects, nullptr, QFileDialog::HideNameFilterDetails));
        EXPECT_TRUE(script.done());
        // The chooser comes first and the question second. Windows are no longer recorded once the
        // acts have run out, so the count is exact.
        ASSERT_EQ(2, script.kinds().size());
        EXPECT_EQ("QMessageBox", script.kinds()[1]);
    }
    // Refusing keeps the chooser open; leaving it then gives nothing.
    ModalScript script({ type("film"), answer(QMessageBox::No), escape() });
    EXPECT_EQ(QString(),
        StandardDialogs::getSaveFileName(
            nullptr, "Save Project", m_dir.path(), projects, nullptr, QFileDialog::HideNameFilterDetails));
    EXPECT_TRUE(script.done());
}

TEST_F(QtChooser, EscapeGivesNothingAndKeepsTheSelectedFilter)
{
    // One escape for each of the four choosers opened below.
    ModalScript script({ escape(), escape(), escape(), escape() });
    QString selected = "Audio (*.mp3)";
    EXPECT_TRUE(StandardDialogs::getOpenFileNames(
        nullptr, "Open", m_dir.path(), "Video (*.mp4);;Audio (*.mp3)", &selected, QFileDialog::HideNameFilterDetails)
                    .isEmpty());
    // Audio is the second entry, so a chooser that wrote back its first entry on cancel would be
    // noticed.
    EXPECT_EQ("Audio (*.mp3)", selected);
    EXPECT_TRUE(StandardDialogs::getOpenFileName(nullptr, "Open", m_dir.path(), projects, &selected, {}).isEmpty());
    EXPECT_TRUE(StandardDialogs::getSaveFileName(nullptr, "Save", m_dir.path(), projects, &selected, {}).isEmpty());
    EXPECT_TRUE(
        StandardDialogs::getExistingDirectory(nullptr, "Folder", m_dir.path(), QFileDialog::ShowDirsOnly).isEmpty());
    EXPECT_TRUE(script.done());
}

TEST_F(QtChooser, OpenGivesAbsolutePathsAndTheChosenFilter)
{
    touch(path("a.mp4"));
    touch(path("b.mp3"));
    QDir(m_dir.path()).mkdir("sub");
    // One act for each call below, in the same order. The second types two quoted names separated
    // by a space, which stands for two files.
    ModalScript script({ type("a.mp4"), type("\"a.mp4\" \"b.mp3\""), type("sub") });

    QString selected = "Video (*.mp4);Audio (*.mp3);"; // names no entry: the first is taken
    EXPECT_EQ(path("a.mp4"),
        StandardDialogs::getOpenFileName(nullptr, "Open", m_dir.path(), "Video (*.mp4);;All Files (*.*)", &selected,
            QFileDialog::HideNameFilterDetails));
    EXPECT_EQ("Video (*.mp4)", selected);

    // No other entry matches both an .mp4 and an .mp3 file.
    selected = "All Files (*.*)";
    EXPECT_EQ((QStringList { path("a.mp4"), path("b.mp3") }),
        StandardDialogs::getOpenFileNames(nullptr, "Open", m_dir.path(), "Video (*.mp4);;All Files (*.*)", &selected,
            QFileDialog::HideNameFilterDetails));
    EXPECT_EQ("All Files (*.*)", selected);

    EXPECT_EQ(
        path("sub"), StandardDialogs::getExistingDirectory(nullptr, "Folder", m_dir.path(), QFileDialog::ShowDirsOnly));
    EXPECT_TRUE(script.done());
}

// Several files of another folder typed as a list of quoted absolute names, as they are pasted into the chooser: every
// one of them is chosen, in the typed order, whatever folder the chooser started in.
TEST_F(QtChooser, OpenGivesEveryTypedAbsoluteNameOfAnotherFolder)
{
    QDir(m_dir.path()).mkdir("start");
    QDir(m_dir.path()).mkdir("media");
    // The order is not alphabetical, as "red" comes after "two", so a sorted result would fail the
    // comparison.
    const QStringList files = { path("media/one.mp4"), path("media/two.mp4"), path("media/red.png") };
    for (const QString& file : files)
        touch(file);
    // Joining with quote, space, quote and adding the outer quotes gives "one" "two" "red", each
    // as a full path.
    const QString list = "\"" + files.join("\" \"") + "\"";
    ModalScript script({ type(list), type(list), type("\"" + files.mid(0, 2).join("\" \"") + "\"") });
    EXPECT_EQ(files,
        StandardDialogs::getOpenFileNames(
            nullptr, "Open", path("start"), "All Files (*)", nullptr, QFileDialog::HideNameFilterDetails));
    // The folder "missing" is never created: a start folder that does not exist must not lose the
    // typed files.
    EXPECT_EQ(files,
        StandardDialogs::getOpenFileNames(
            nullptr, "Open", path("missing"), "All Files (*)", nullptr, QFileDialog::HideNameFilterDetails));
    EXPECT_EQ(files.mid(0, 2),
        StandardDialogs::getOpenFileNames(
            nullptr, "Open", path("media"), "All Files (*)", nullptr, QFileDialog::HideNameFilterDetails));
    EXPECT_TRUE(script.done());
}

TEST_F(QtChooser, ABackendTakesThePlaceOfTheDialogUntilReset)
{
    // Returns fixed answers without opening a window. The folder method hands back `dir`, which
    // shows that the caller's argument reaches the backend.
    struct Answering : Korrin::Gui::IDialogBackend
    {
        QStringList getOpenFileNames(
            QWidget*, const QString&, const QString&, const QString&, QString*, QFileDialog::Options) override
        {
            return { "/x" };
        }
        QString getOpenFileName(
            QWidget*, const QString&, const QString&, const QString&, QString*, QFileDialog::Options) override
        {
            return "/y";
        }
        QString getSaveFileName(
            QWidget*, const QString&, const QString&, const QString&, QString*, QFileDialog::Options) override
        {
            return "/z";
        }
        QString getExistingDirectory(QWidget*, const QString&, const QString& dir, QFileDialog::Options) override
        {
            return dir;
        }
    } backend;
    // The backend lives on this test's stack, so it must be taken out again before the test
    // returns. The checks up to the reset are EXPECTs, which do not leave early. No script runs
    // yet, so a real chooser opening here would block.
    StandardDialogs::setBackend(&backend);
    EXPECT_EQ(QStringList { "/x" }, StandardDialogs::getOpenFileNames(nullptr, "", "", "", nullptr, {}));
    EXPECT_EQ("/y", StandardDialogs::getOpenFileName(nullptr, "", "", "", nullptr, {}));
    EXPECT_EQ("/z", StandardDialogs::getSaveFileName(nullptr, "", "", "", nullptr, {}));
    EXPECT_EQ("/d", StandardDialogs::getExistingDirectory(nullptr, "", "/d", {}));
    StandardDialogs::setBackend(nullptr);
    // An act is taken only by a visible modal window, so done() proves that the real chooser is
    // back.
    ModalScript script({ escape() });
    EXPECT_TRUE(StandardDialogs::getOpenFileName(nullptr, "", m_dir.path(), "", nullptr, {}).isEmpty());
    EXPECT_TRUE(script.done());
}

} // namespace
