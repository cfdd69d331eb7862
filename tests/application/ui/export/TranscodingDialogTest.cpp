// The export progress dialog over an export record owned by the test, as the export dialog owns it: a refused
// request, the progress shown, a failure, a finished export and cancels, each read back from the record.
#include "DialogScript.h"
#include "ExportWorld.h"

#include "Format.h"
#include "TranscodingDialog.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ExportTest {
namespace {

using DialogTest::DialogScript;

using Record = State::ExportState<Timeline::Object>;

// The owner of one export record, as the export dialog is.
class RecordOwner : public State::ExportStateView<Timeline::Object>
{
public:
    RecordOwner()
        : Message::Details::Agent("RecordOwner", false)
    {
        Message::View<Record>::doAdd(&record, true);
    }
    // The destructor body runs before the member is destroyed, so the record is withdrawn while it
    // still exists.
    ~RecordOwner() override { Message::View<Record>::doRemove(&record); }
    Record record;
};

// The result of findChild() is used unchecked, so the name has to be the object name of a QLabel
// inside the dialog.
QString labelText(QDialog& dialog, const char* name)
{
    return dialog.findChild<QLabel*>(name)->text();
}

int percentShown(QDialog& dialog)
{
    // Drops the trailing percent sign, so "42%" gives 42; toInt() yields 0 for text that is no
    // number.
    return labelText(dialog, "progress").chopped(1).toInt();
}

TEST(TranscodingDialog, ARefusedRequestReturnsAtOnceWithItsText)
{
    RecordOwner owner;
    TranscodingDialog dialog(&owner.record, nullptr);
    // A default request carries no composition. start() has to come back before it marks the
    // record started, and the reason stays in the dialog for the caller to read.
    dialog.start(Export::Transcoder::Data());
    EXPECT_EQ(QDialog::Rejected, dialog.result());
    EXPECT_FALSE(dialog.isSucceeded());
    EXPECT_EQ("No composition provided", dialog.errorMessage());
    EXPECT_FALSE(owner.record.isStarted);
    EXPECT_FALSE(owner.record.isFinished);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(TranscodingDialog, ProgressIsShownWithinItsBounds)
{
    RecordOwner owner;
    TranscodingDialog dialog(&owner.record, nullptr);
    EXPECT_EQ("0%", labelText(dialog, "progress"));
    EXPECT_EQ(Format::time(0), labelText(dialog, "remaining"));
    EXPECT_EQ(Format::time(0), labelText(dialog, "elapsed"));

    const struct
    {
        // The percentage is clamped to 0..100 and a negative remaining time to 0: 150 shows as
        // 100%, and -5 with -3 remaining shows as 0% and zero time.
        int percent, remaining;
        QString shown;
        int bar, seconds;
    } cases[] = { { 150, 10, "100%", 100, 10 }, { -5, -3, "0%", 0, 0 }, { 42, 75, "42%", 42, 75 } };
    for (const auto& c : cases) {
        dialog.setProgress(c.percent, c.remaining);
        dialog.updateView();
        EXPECT_EQ(c.shown, labelText(dialog, "progress"));
        EXPECT_EQ(c.bar, dialog.findChild<QProgressBar*>("progressBar")->value());
        EXPECT_EQ(Format::time(c.seconds), labelText(dialog, "remaining"));
        EXPECT_DOUBLE_EQ(c.bar / 100.0, owner.record.progress);
    }
}

TEST(TranscodingDialog, AFailureEndsAcceptedAndNotSucceeded)
{
    RecordOwner owner;
    TranscodingDialog dialog(&owner.record, nullptr);
    dialog.handleError("Can not create output file");
    dialog.accept(); // the transcoder's stopped() that follows a failure
    // Accepted says only that the dialog ran to its end; isSucceeded() tells a failure apart,
    // through the handleError() that came first. A cancel is the mirror case: Rejected, while
    // isSucceeded() stays true.
    EXPECT_EQ(QDialog::Accepted, dialog.result());
    EXPECT_FALSE(dialog.isSucceeded());
    EXPECT_EQ("Can not create output file", dialog.errorMessage());
    EXPECT_TRUE(owner.record.isFinished);
    EXPECT_TRUE(owner.record.isFailed);
    EXPECT_FALSE(owner.record.isAborted);
    EXPECT_EQ("Can not create output file", owner.record.errorMessage);
}

class TranscodingRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings and catalogue are put in place before the preset is chosen. A failed ASSERT in
        // SetUp() makes GoogleTest skip the test body, so no export runs on a half-built project.
        clearSettings();
        useShippedCatalogue();
        ASSERT_TRUE(project.ready);
        ASSERT_TRUE(presets.choose("preset_mp4_h264_720p"));
    }
    Export::Transcoder::Data request(const QString& path)
    {
        Export::Transcoder::Data data;
        data.composition = project.composition();
        data.outputPath = path;
        data.presetProvider = &presets.provider;
        return data;
    }

    ProjectWorld project;
    Presets presets;
    RecordOwner owner;
};

TEST_F(TranscodingRun, AFinishedExportEndsAcceptedWithTheRecordFinishedOnly)
{
    const QString path = QString::fromStdString(MediaFixtures::TempFolder()) + "/done.mp4";
    TranscodingDialog dialog(&owner.record, nullptr);
    int highest = 0;
    QSize shownSize;
    DialogScript script;
    script.on<TranscodingDialog>([&](TranscodingDialog* shown) { shownSize = shown->size(); });
    QTimer watch;
    // start() returns only after the export has ended, so the label is sampled by a timer that
    // fires inside the dialog's loop. Keeping the maximum shows that a value above 0 was visible
    // on the way.
    QObject::connect(&watch, &QTimer::timeout, [&] { highest = std::max(highest, percentShown(dialog)); });
    watch.start(10);
    dialog.start(request(path));
    EXPECT_EQ(QDialog::Accepted, dialog.result());
    EXPECT_TRUE(dialog.isSucceeded());
    EXPECT_TRUE(owner.record.isStarted);
    EXPECT_TRUE(owner.record.isFinished);
    EXPECT_FALSE(owner.record.isFailed);
    EXPECT_FALSE(owner.record.isAborted);
    EXPECT_EQ("", owner.record.errorMessage);
    EXPECT_GT(QFileInfo(path).size(), 0);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(shownSize, dialog.minimumSize());
    dialog.updateView();
    EXPECT_EQ("100%", labelText(dialog, "progress"));
    EXPECT_GT(highest, 0);
}

TEST_F(TranscodingRun, CancelStopsTheExportAndEndsRejected)
{
    // Keep -1 first: the passes share one file name, and the passes at 10 and 50 leave a file
    // behind where this one expects none.
    for (const int at : { -1, 10, 50 }) {
        SCOPED_TRACE(at);
        // A new record for each pass, since the finished and aborted flags of one export would
        // otherwise still be set for the next.
        RecordOwner record;
        const QString path = QString::fromStdString(MediaFixtures::TempFolder()) + "/cancelled.mp4";
        TranscodingDialog dialog(&record.record, nullptr);
        // -1: on the first pass of the dialog's loop, while the streams are still awaited.
        DialogScript script(at < 0 ? 0 : 20);
        // The second function decides when the first may run: with 10 awaited, a shown 9% waits
        // and a shown 12% clicks Cancel.
        script.on<TranscodingDialog>(
            [](TranscodingDialog* shown) {
                shown->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
            },
            [at](TranscodingDialog* shown) { return at < 0 || percentShown(*shown) >= at; });
        dialog.start(request(path));
        EXPECT_EQ(QDialog::Rejected, dialog.result());
        EXPECT_TRUE(dialog.isSucceeded());
        EXPECT_TRUE(record.record.isFinished);
        EXPECT_TRUE(record.record.isAborted);
        EXPECT_FALSE(record.record.isFailed);
        // The early cancel comes before anything is written, so there is no file; a cancel at 10
        // or 50 percent leaves the partial file in place.
        EXPECT_EQ(at >= 0, dialog.outputWritten());
        EXPECT_EQ(at >= 0, QFileInfo::exists(path));
    }
}

} // namespace
} // namespace ExportTest
