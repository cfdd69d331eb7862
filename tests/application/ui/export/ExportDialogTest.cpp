// The export dialog as the user meets it, over a generated project composed by the program's controllers: the input
// checks with their messages, the overwrite question, a finished export with its result page, cancels at any moment,
// a failing disk, and the record and settings it leaves.
#include "DialogScript.h"
#include "ExportWorld.h"
#include "Pictures.h"
#include "Probe.h"

#include "ExportDialog.h"
#include "ExportResultDialog.h"
#include "Filesystem.h"
#include "TranscodingDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace ExportTest {
namespace {

using DialogTest::DialogScript;

// Plays the user in modal export dialogs and checks what they leave behind. A test builds a
// project, puts a dialog over it, registers one handler for each dialog class it expects and then
// calls exec(), during which the handlers type, click and check. The click that starts an export
// returns only after the question, progress and result dialogs have closed, so code after it in
// the same handler sees the outcome. Handlers must be registered before exec(), which blocks until
// the dialog is closed. Afterwards the test compares the files on disk, the settings and the
// dialog's export record.
QString errorLine(const QString& message)
{
    return "<p style=\"color: #E86E59\">" + message.toHtmlEscaped() + "</p>";
}

// The dialog's controls, found by name as a test of the form would.
struct Controls
{
    explicit Controls(ExportDialog* dialog)
        : dialog(dialog)
        , name(dialog->findChild<QLineEdit*>("name"))
        , destination(dialog->findChild<QComboBox*>("destination"))
        , preset(dialog->findChild<QComboBox*>("preset"))
        , tabs(dialog->findChild<QTabWidget*>("tabWidget"))
        , error(dialog->findChild<QLabel*>("error"))
    { }

    // Makes the preset current through its group's tab and the list.
    bool choose(const std::string& id)
    {
        for (int tab = 0; tab < tabs->count(); ++tab) {
            // The preset list shows the group of the current tab, so the tab has to change before
            // the list is searched.
            tabs->setCurrentIndex(tab);
            const int row = preset->findData(QString::fromStdString(id));
            // findData gives -1 when this group lacks the preset, and the search goes on with the
            // next tab.
            if (row >= 0) {
                preset->setCurrentIndex(row);
                return true;
            }
        }
        // No group has the preset, or there are no tabs at all. The last tab tried stays current,
        // so callers assert on the result before they go on.
        return false;
    }
    void fill(const QString& file, const QString& folder)
    {
        name->setText(file);
        // The folder is set as edit text because it need not be one of the list's entries.
        destination->setEditText(folder);
    }
    // click() runs the connected slots before it returns, so a whole export, with the dialogs it
    // opens, takes place inside this call.
    void start() { dialog->findChild<QDialogButtonBox*>("exportButtonBox")->button(QDialogButtonBox::Ok)->click(); }
    // Gives an empty string when no error is displayed. isHidden() asks whether the label itself
    // was hidden, so the answer does not depend on whether its window is on screen.
    QString shownError() const { return error->isHidden() ? QString() : error->text(); }

    ExportDialog* dialog;
    QLineEdit* name;
    QComboBox* destination;
    QComboBox* preset;
    QTabWidget* tabs;
    QLabel* error;
};

// The box must have been created with the given standard button, because button() returns null for
// one it lacks.
void clickButton(QMessageBox* box, QMessageBox::StandardButton which)
{
    box->button(which)->click();
}

class ExportDialogTest : public ::testing::Test
{
protected:
    // Settings and catalogue are shared by all tests in the process, so each test begins from
    // cleared settings, the shipped presets, an empty history and an export folder inside its own
    // temporary directory.
    void SetUp() override
    {
        clearSettings();
        useShippedCatalogue();
        // Keeps a successful export from revealing its folder on the machine that runs the tests.
        Settings::setOpenOutputAfterExport(false);
        Settings::setExportPath(folder("E"));
        Settings::setLastTarget(QString());
        Filesystem::saveLastUsedOutputDirectories({});
    }
    // One test empties the preset catalogue; putting the shipped one back here keeps that from
    // reaching tests that run later.
    void TearDown() override { useShippedCatalogue(); }

    // The dialog over the project, as the main window sets it up.
    std::unique_ptr<ExportDialog> dialogOver(const ProjectWorld& project)
    {
        auto dialog = std::make_unique<ExportDialog>();
        dialog->timelineObserve(project.timeline);
        dialog->videoObserve(project.timeline);
        dialog->audioObserve(project.timeline);
        // The name has to be given before exec(), since a dialog that is already shown keeps the
        // name in its field.
        dialog->setProjectName("New Project");
        return dialog;
    }
    QString folder(const QString& name) const { return QDir::toNativeSeparators(root.filePath(name)); }

    QTemporaryDir root;
};

TEST_F(ExportDialogTest, BadInputIsReportedAndNothingIsWritten)
{
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    auto dialog = dialogOver(project);
    // A regular file where a case below wants a parent folder, so that creating "file/sub" must
    // fail.
    QFile regular(folder("file"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();

    // Each row has one wrong input and the exact message for it. The rows share one open dialog,
    // so they also show that a refused start leaves it usable for the next attempt.
    const struct
    {
        QString name, folder;
        std::string preset;
        QString message;
    } cases[] = {
        { "", folder("out"), "preset_mp3_192", "Output name can not be empty" },
        { "a/b", folder("out"), "preset_mp4_h264_project", "Unsupported symbols" },
        { "../x", folder("out"), "preset_mp4_h264_project", "Unsupported symbols" },
        { "..", folder("out"), "preset_mp4_h264_project", "Unsupported symbols" },
        { ".", folder("out"), "preset_mp4_h264_project", "Unsupported symbols" },
        { "film", "", "preset_mp4_h264_project", "Output path can not be empty" },
        { "film", folder("file/sub"), "preset_mp4_h264_project", "Can not create directory " + folder("file/sub") },
        { "film", "/proc/1", "preset_mp4_h264_project", "Can not create file in directory /proc/1" },
        { "film", folder("a<b>"), "preset_mp4_h264_project", "Unsupported symbols" },
    };
    DialogScript script;
    script.on<ExportDialog>([&](ExportDialog* shown) {
        Controls controls(shown);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name.toStdString() + " in " + c.folder.toStdString());
            ASSERT_TRUE(controls.choose(c.preset));
            controls.fill(c.name, c.folder);
            controls.start();
            EXPECT_TRUE(shown->isVisible());
            // The label holds rich text, so the expected message is escaped and wrapped in the
            // same coloured paragraph before the comparison.
            EXPECT_EQ(errorLine(c.message), controls.shownError());
            // The refused name stays in the field for the user to correct.
            EXPECT_EQ(c.name, controls.name->text());
        }
        // Choosing another preset clears the line.
        ASSERT_TRUE(controls.choose("preset_mp3_192"));
        EXPECT_EQ("", controls.shownError());
        shown->reject();
    });
    EXPECT_EQ(QDialog::Rejected, dialog->exec());
    EXPECT_TRUE(script.finished());
    // The rows with a bad name all point at this folder. Its absence shows that the name is
    // checked before the folder is created.
    EXPECT_FALSE(QFileInfo::exists(folder("out")));
    EXPECT_FALSE(QFileInfo::exists(folder("film")));
    // A refused start must not touch the history or the last used preset; both are stored only
    // once the input has been accepted.
    EXPECT_TRUE(Filesystem::lastUsedOutputDirectories().isEmpty());
    EXPECT_EQ("", Settings::lastUsedPresetId());
    // The export dialog is the only one that appeared: no question, progress or result followed a
    // refused start.
    EXPECT_EQ(std::vector<std::string> { "ExportDialog" }, script.seen);
}

TEST_F(ExportDialogTest, AProjectWithoutSoundGoesOnlyToPresetsWithVideo)
{
    // The false argument makes a project without sound, which an audio-only preset has nothing to
    // export from.
    ProjectWorld project(false);
    ASSERT_TRUE(project.ready);
    auto dialog = dialogOver(project);
    DialogScript script;
    script.on<ExportDialog>([&](ExportDialog* shown) {
        Controls controls(shown);
        ASSERT_TRUE(controls.choose("preset_wav_pcm16"));
        // Two things are wrong here, the empty name and the audio-only preset. The name is
        // reported first, and the message about audio comes only after a name is filled in.
        controls.fill("", folder("out"));
        controls.start();
        EXPECT_EQ(errorLine("Output name can not be empty"), controls.shownError());
        controls.fill("film", folder("out"));
        controls.start();
        EXPECT_EQ(errorLine("Cannot export project without audio to the audio only format"), controls.shownError());
        shown->reject();
    });
    dialog->exec();
    EXPECT_TRUE(script.finished());
    EXPECT_FALSE(QFileInfo::exists(folder("out/film.wav")));
}

TEST_F(ExportDialogTest, AnEmptyCatalogueSaysNoPresetAfterMakingTheFolder)
{
    // Emptied before the dialog is built, so that the dialog comes up with no tabs and no presets.
    useNoCatalogue();
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    auto dialog = dialogOver(project);
    DialogScript script;
    script.on<ExportDialog>([&](ExportDialog* shown) {
        Controls controls(shown);
        EXPECT_EQ(0, controls.tabs->count());
        EXPECT_EQ(0, controls.preset->count());
        controls.fill("film", folder("made/here"));
        controls.start();
        EXPECT_EQ(errorLine("No preset selected"), controls.shownError());
        shown->reject();
    });
    dialog->exec();
    EXPECT_TRUE(script.finished());
    // The folder test comes before the preset check and leaves a folder it could create in place,
    // so both levels exist although no export ran.
    EXPECT_TRUE(QFileInfo(folder("made/here")).isDir());
    EXPECT_EQ("", dialog->exportRecord().presetId);
}

TEST_F(ExportDialogTest, AFinishedExportIsReportedAndTheChoicesAreKept)
{
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    // One preset with video and one with audio only, since the record, the streams and the file
    // extension differ between them.
    for (const std::string id : { "preset_mp4_h264_project", "preset_mp3_192" }) {
        SCOPED_TRACE(id);
        const bool withVideo = id != "preset_mp3_192";
        // Reference pictures of the project, taken before the export and compared with the written
        // movie afterwards. An audio-only export has none to compare, so the pointer stays null
        // and is used only under withVideo.
        std::unique_ptr<Snapshots> snapshots;
        if (withVideo)
            snapshots = std::make_unique<Snapshots>(project);
        auto dialog = dialogOver(project);
        const QString out = folder(QString::fromStdString("out-" + id));
        bool successPage = false;
        QString sentence;
        // Counted before the export so that the result handler can tell whether any stream added
        // for it was left in the composition.
        const std::size_t videos = project.composition()->videos.size();
        const std::size_t audios = project.composition()->audios.size();
        DialogScript script;
        script
            .on<ExportDialog>([&](ExportDialog* shown) {
                Controls controls(shown);
                EXPECT_EQ("New Project", controls.name->text());
                ASSERT_TRUE(controls.choose(id));
                controls.fill("my film", out);
                shown->setProjectName("Another"); // ignored while shown
                EXPECT_EQ("my film", controls.name->text());
                controls.start();
            })
            .on<ExportResultDialog>([&](ExportResultDialog* result) {
                // The page is read inside the handler and kept in a local variable, because the
                // result dialog belongs to the running export and is not reachable from here after
                // exec().
                successPage = !result->findChild<QWidget*>("successPage")->isHidden();
                sentence = result->findChild<QLabel*>("description")->text();
                // The export's streams of the composition, with all they hold, are gone while the result shows.
                EXPECT_EQ(videos, project.composition()->videos.size());
                EXPECT_EQ(audios, project.composition()->audios.size());
                // The progress dialog must be destroyed, not just hidden, by the time the result
                // is displayed.
                EXPECT_EQ(nullptr, dialog->findChild<TranscodingDialog*>());
                result->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            });
        EXPECT_EQ(QDialog::Accepted, dialog->exec());
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(successPage);
        const QString extension = id == "preset_mp3_192" ? "mp3" : "mp4";
        const QString file = out + "/my film." + extension;
        EXPECT_EQ("Your file 'my film." + extension + "' has been saved successfully.", sentence);
        const Probe found = probe(file);
        ASSERT_TRUE(found.ok);
        ASSERT_TRUE(found.stream("audio"));
        // Audio encoders write whole frames, so the length cannot match exactly. An MP3 frame of
        // 1152 samples lasts 0.024 s at 48 kHz, and the tolerance leaves room for about two of
        // them.
        EXPECT_NEAR(project.lengthMs() / 1000.0, found.stream("audio")->duration, 0.05);
        EXPECT_EQ(withVideo, found.stream("video") != nullptr);
        if (withVideo) {
            // The movie is decoded at the times and the size of the reference pictures, so the two
            // lists pair up by index. Lossy coding changes pixels, hence a signal-to-noise ratio
            // of at least 30 dB instead of equality.
            const std::vector<QImage> written = decodedPictures(file, snapshots->times, snapshots->size());
            for (size_t i = 0; i < written.size(); ++i)
                EXPECT_GE(psnr(snapshots->pictures[i], written[i]), 30.0) << "at " << snapshots->times[i] << " ms";
        }

        const auto& record = dialog->exportRecord();
        EXPECT_EQ(project.timeline, record.target);
        EXPECT_TRUE(record.isStarted);
        // Finished alone does not mean success; the failed and aborted flags have to be clear as
        // well.
        EXPECT_TRUE(record.isFinished);
        EXPECT_FALSE(record.isFailed);
        EXPECT_FALSE(record.isAborted);
        EXPECT_EQ(id, record.presetId);
        if (id == "preset_mp4_h264_project") {
            EXPECT_EQ("mp4", record.formatId);
            EXPECT_EQ("h264", record.videoCodecId);
            EXPECT_EQ("aac", record.audioCodecId);
            EXPECT_EQ(320, record.width);
            EXPECT_EQ(180, record.height);
        } else {
            EXPECT_EQ("mp3", record.formatId);
            // An audio-only export leaves the video fields of the record at their empty values, no
            // codec and zero width.
            EXPECT_EQ("", record.videoCodecId);
            EXPECT_EQ(0, record.width);
            // 192 kbit/s for the project's whole seconds.
            EXPECT_EQ(192000 * (project.lengthMs() / 1000) / 8, record.estimatedSize);
        }
        EXPECT_EQ(id, Settings::lastUsedPresetId());
        EXPECT_EQ(out, Settings::lastTarget());
        // value(0) gives an empty string for an empty list, so a missing history shows up as a
        // failed comparison and not as an access out of range.
        EXPECT_EQ(out, Filesystem::lastUsedOutputDirectories().value(0));
    }
}

// A project whose clips of a file the user kept although the file could not be read: before the export starts, the
// user is told which file its movie goes without; the export then runs.
TEST_F(ExportDialogTest, FilesTheExportCannotReadAreNamedBeforeItStarts)
{
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    const Timeline::Clip* first = project.clipAt(Timeline::VideoTrack, 0);
    ASSERT_TRUE(first && first->file && first->file->path);
    const QString path = *first->file->path;
    for (const auto& [clip, timing] : project.timeline->clips) {
        // Every clip that uses this file is marked, not only the first one. The message below is
        // compared whole, so the path must be named once however many clips share it.
        if (clip->file == first->file)
            project.editor.editClip(clip, [](Timeline::Clip& kept) { kept.broken = true; });
    }
    auto dialog = dialogOver(project);
    QString title;
    QString told;
    bool toldBeforeStart = false;
    bool succeeded = false;
    DialogScript script;
    script
        .on<ExportDialog>([&](ExportDialog* shown) {
            Controls controls(shown);
            ASSERT_TRUE(controls.choose("preset_mp3_192"));
            controls.fill("with a hole", folder("hole"));
            controls.start();
        })
        .on<QMessageBox>([&](QMessageBox* box) {
            title = box->windowTitle();
            // The box's text is HTML; converting it to plain text turns its line break into a
            // newline and lets the path be compared as the user reads it.
            told = QTextDocumentFragment::fromHtml(box->text()).toPlainText();
            // The output file must not exist while the message is open, which proves that the user
            // is told before any writing starts.
            toldBeforeStart = !QFileInfo::exists(folder("hole/with a hole.mp3"));
            clickButton(box, QMessageBox::Ok);
        })
        .on<ExportResultDialog>([&](ExportResultDialog* result) {
            succeeded = !result->findChild<QWidget*>("successPage")->isHidden();
            result->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    dialog->exec();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ("Can't open files", title);
    EXPECT_EQ("The input file is corrupted or missing from the specified location.\n" + path, told);
    EXPECT_TRUE(toldBeforeStart);
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(QFileInfo::exists(folder("hole/with a hole.mp3")));

    // A project whose files are all there starts without a word.
    for (const auto& [clip, timing] : project.timeline->clips) {
        if (clip->broken)
            project.editor.editClip(clip, [](Timeline::Clip& found) { found.broken = false; });
    }
    // A new dialog and a new script, so that nothing recorded in the first export counts for the
    // second.
    auto again = dialogOver(project);
    DialogScript quiet;
    quiet
        .on<ExportDialog>([&](ExportDialog* shown) {
            Controls controls(shown);
            ASSERT_TRUE(controls.choose("preset_mp3_192"));
            controls.fill("whole", folder("hole"));
            controls.start();
        })
        .on<ExportResultDialog>([&](ExportResultDialog* result) {
            result->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    again->exec();
    EXPECT_TRUE(quiet.finished());
    // The script records class names, so a message box would appear as a name containing "Box";
    // npos means that the name does not contain it.
    for (const std::string& kind : quiet.seen)
        EXPECT_EQ(kind.find("Box"), std::string::npos) << kind;
}

TEST_F(ExportDialogTest, CancelLeavesNoHalfFileAndNoResult)
{
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    // Once early and once halfway through. Both rounds use the same folder and name, and no
    // overwrite question is scripted, so the second round also relies on the first having removed
    // its file.
    for (const int at : { 10, 50 }) {
        SCOPED_TRACE(at);
        auto dialog = dialogOver(project);
        const QString out = folder("cancel");
        QString nameAfter;
        DialogScript script;
        script
            .on<ExportDialog>([&](ExportDialog* shown) {
                Controls controls(shown);
                ASSERT_TRUE(controls.choose("preset_mp4_h264_720p"));
                controls.fill("half", out);
                controls.start();
                // The export was cancelled: the dialog is still open with its inputs.
                nameAfter = controls.name->text();
                EXPECT_TRUE(shown->isVisible());
                shown->reject();
            })
            .on<TranscodingDialog>([](TranscodingDialog* progress) { progress->reject(); },
                [at](TranscodingDialog* progress) {
                    // This condition holds the cancel back until the export is far enough along.
                    // The last character of the label is cut off before the number is read: a text
                    // such as "12%" gives 12, enough for the round at 10 but not for the one at
                    // 50.
                    return progress->findChild<QLabel*>("progress")->text().chopped(1).toInt() >= at;
                });
        dialog->exec();
        EXPECT_TRUE(script.finished());
        EXPECT_EQ("half", nameAfter);
        EXPECT_FALSE(QFileInfo::exists(out + "/half.mp4"));
        // A cancel is the user's own choice, so it brings back the export dialog without a result
        // page.
        EXPECT_EQ(0, std::count(script.seen.begin(), script.seen.end(), "ExportResultDialog"));
        EXPECT_EQ(1, std::count(script.seen.begin(), script.seen.end(), "TranscodingDialog"));
        EXPECT_TRUE(dialog->exportRecord().isAborted);
        EXPECT_EQ(out, Settings::lastTarget()); // kept before the export ran
    }
}

TEST_F(ExportDialogTest, CancelBeforeWritingLeavesAnOverwrittenFileAsItWas)
{
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    auto dialog = dialogOver(project);
    QDir().mkpath(folder("kept"));
    QFile old(folder("kept/film.mp4"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Known bytes let the end of the test tell an untouched file from one that was emptied or
    // rewritten.
    old.write("the old film");
    old.close();
    DialogScript script(0);
    // The progress handler has no condition here, unlike in the test above, so it cancels without
    // waiting for any progress.
    script
        .on<ExportDialog>([&](ExportDialog* shown) {
            Controls controls(shown);
            ASSERT_TRUE(controls.choose("preset_mp4_h264_project"));
            controls.fill("film", folder("kept"));
            controls.start();
            shown->reject();
        })
        .on<QMessageBox>([](QMessageBox* box) { clickButton(box, QMessageBox::Yes); })
        .on<TranscodingDialog>([](TranscodingDialog* progress) { progress->reject(); });
    dialog->exec();
    EXPECT_TRUE(script.finished());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ("the old film", old.readAll());
}

TEST_F(ExportDialogTest, DecliningToOverwriteGoesBackToTheName)
{
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    auto dialog = dialogOver(project);
    QDir().mkpath(folder("there"));
    QFile old(folder("there/film.mp4"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    QString question;
    bool nameFocused = false;
    DialogScript script;
    script
        .on<ExportDialog>([&](ExportDialog* shown) {
            Controls controls(shown);
            ASSERT_TRUE(controls.choose("preset_mp4_h264_project"));
            controls.fill("film", folder("there"));
            controls.start();
            // Read after start() has returned, when the question is already closed. focusWidget()
            // remembers the focused child of this window, so the check does not need the window to
            // be active.
            nameFocused = shown->focusWidget() == controls.name;
            shown->reject();
        })
        .on<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            clickButton(box, QMessageBox::No);
        });
    dialog->exec();
    EXPECT_TRUE(script.finished());
    EXPECT_EQ("File \"film.mp4\" already exists. Overwrite it?", question);
    EXPECT_TRUE(nameFocused);
    // Declining comes before anything is stored, so neither the folder nor the preset is
    // remembered.
    EXPECT_TRUE(Filesystem::lastUsedOutputDirectories().isEmpty());
    EXPECT_EQ("", Settings::lastUsedPresetId());
    // The file was created empty, so any size above zero would mean that the export wrote to it in
    // spite of the answer.
    EXPECT_EQ(0, QFileInfo(folder("there/film.mp4")).size());
}

// The disk fills while the movie is written: the failure page says so, and the half-written file is removed.
TEST_F(ExportDialogTest, AFullDiskShowsTheFailurePageRemovesTheHalfFileAndTheDialogStaysOpen)
{
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    const size_t clips = project.timeline->clips.size();
    auto dialog = dialogOver(project);
    QDir().mkpath(folder("full"));
    // Linux lets /dev/full be opened but fails every write to it with "no space left on device",
    // which imitates a full disk. The link also makes the output file exist already, so the
    // overwrite question has to be answered with Yes first.
    ASSERT_TRUE(QFile::link("/dev/full", folder("full/film.mp4")));
    QString failureText;
    bool failurePage = false;
    bool stillOpen = false;
    DialogScript script;
    script
        .on<ExportDialog>([&](ExportDialog* shown) {
            Controls controls(shown);
            ASSERT_TRUE(controls.choose("preset_mp4_h264_project"));
            controls.fill("film", folder("full"));
            controls.start();
            // Read after the failure page was closed: the export dialog must still be open with
            // its input, ready for another folder.
            stillOpen = shown->isVisible() && controls.name->text() == "film";
            shown->reject();
        })
        .on<QMessageBox>([](QMessageBox* box) { clickButton(box, QMessageBox::Yes); })
        .on<ExportResultDialog>([&](ExportResultDialog* result) {
            failurePage = !result->findChild<QWidget*>("failurePage")->isHidden();
            failureText = result->findChild<QLabel*>("errorDescription")->text();
            result->accept();
        });
    // Rejected comes from the script's own reject(); a failed export does not close the dialog,
    // whereas a finished one is accepted.
    EXPECT_EQ(QDialog::Rejected, dialog->exec());
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(failurePage);
    EXPECT_EQ(
        "The disk is full. Free some space on the disk or choose another folder for the output file.", failureText);
    // isSymLink() looks at the link itself and not at the device behind it, so this checks that
    // the output entry is gone from the folder.
    EXPECT_FALSE(QFileInfo(folder("full/film.mp4")).isSymLink()) << "the output is removed";
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(dialog->exportRecord().isFailed);
    EXPECT_EQ(clips, project.timeline->clips.size());
}

TEST_F(ExportDialogTest, TheLastUsedGroupOpensAndTheSettingsAreShown)
{
    // Stored before the dialog is created, so that it can open on this group and preset.
    Settings::setLastUsedPresetGroup("tag_audio");
    Settings::setLastUsedPresetId("preset_flac");
    ProjectWorld project;
    ASSERT_TRUE(project.ready);
    auto dialog = dialogOver(project);
    DialogScript script;
    script.on<ExportDialog>([&](ExportDialog* shown) {
        Controls controls(shown);
        EXPECT_EQ(4, controls.tabs->count());
        // The pages carry their group's tag as a property, which is compared here because it does
        // not depend on the visible tab title.
        EXPECT_EQ("tag_audio", controls.tabs->currentWidget()->property("tag").toString());
        EXPECT_EQ("preset_flac", controls.preset->currentData().toString());
        // The record already names the preset before any export starts, because it follows the
        // selection.
        EXPECT_EQ("preset_flac", QString::fromStdString(shown->exportRecord().presetId));
        EXPECT_FALSE(shown->findChild<QLabel*>("projectSettings")->text().isEmpty());
        EXPECT_FALSE(shown->findChild<QLabel*>("exportSettings")->text().isEmpty());
        ASSERT_TRUE(controls.choose("preset_mp3_192"));
        // Whole seconds only: a project of 10,500 ms counts as 10 s, and 192000 * 10 / 8 gives
        // 240,000 bytes. The record must show the new size as soon as the preset changes.
        const long long seconds = project.lengthMs() / 1000;
        EXPECT_EQ(192000 * seconds / 8, shown->exportRecord().estimatedSize);
        shown->reject();
    });
    dialog->exec();
    EXPECT_TRUE(script.finished());
}

} // namespace
} // namespace ExportTest
