// The project settings form and dialog over the project timeline of the real timeline controller: what the form shows
// for a project's format, the even clamping of the size fields, keep-aspect, and what OK, Cancel and an untouched OK
// write back, in which order.
#include "DialogRun.h"
#include "DialogWorld.h"

#include "ProjectSettingsDialog.h"
#include "ProjectSettingsWidget.h"

#include "settings/Settings.h"

#include "Media/View.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DialogTest {
namespace {

// Hears every change of the project's two formats, in order.
class FormatLog : public Media::View<Media::Video>, public Media::View<Media::Audio>
{
public:
    // Tests the project settings form alone and inside its dialog, against a timeline whose format
    // is set before the form gets its sources. The form tests compare the shown texts with the
    // clamped and rounded values; the dialog tests make edits while exec runs, press a button and
    // compare the timeline's whole format with the expected one. A listener on the timeline notes
    // the audio and video changes in one list, which gives their order. Keep-aspect is an
    // application setting and not part of the project, so it is switched on again before each
    // test.
    explicit FormatLog(const Timeline::Object* timeline)
        : Message::Details::Agent("Test::FormatLog", false)
    {
        videoObserve(timeline);
        audioObserve(timeline);
    }
    // Shared by both callbacks; two separate lists could not show whether audio or video came
    // first.
    std::vector<std::string> heard;

protected:
    // Notes only that a change arrived, without comparing old and new values, so a request that
    // alters nothing is counted too.
    void videoChanged(const Media::Video*, const Media::Video*) override { heard.push_back("video"); }
    void audioChanged(const Media::Audio*, const Media::Audio*) override { heard.push_back("audio"); }
};

// Holds the values the form can edit, so that one comparison also catches a value that was changed
// by mistake.
struct Format
{
    int width;
    int height;
    int resizeMode;
    int sampleRate;
    int channelLayout;
    friend bool operator==(const Format& a, const Format& b)
    {
        return a.width == b.width && a.height == b.height && a.resizeMode == b.resizeMode
            && a.sampleRate == b.sampleRate && a.channelLayout == b.channelLayout;
    }
    // GoogleTest uses this to print a format when a comparison fails, and the traces use it to
    // name the case.
    friend std::ostream& operator<<(std::ostream& out, const Format& f)
    {
        return out << f.width << "x" << f.height << " resize " << f.resizeMode << " " << f.sampleRate << " Hz layout "
                   << f.channelLayout;
    }
};

class ProjectSettings : public testing::Test
{
protected:
    // The setting is stored and one of the tests leaves it off, which would change how the size
    // fields behave in the tests after it.
    void SetUp() override { Settings::setKeepVideoAspect(true); }

    Format project() const
    {
        // The values must follow the field order of Format. They are all int, so a swapped pair
        // would still compile.
        const Timeline::Object* t = world.timeline;
        return { t->width, t->height, t->resizeMode, t->sampleRate, t->channelLayout };
    }
    // The search by object name goes through nested children, so it works with the bare form and
    // with the dialog around it.
    static QLineEdit* field(QWidget* form, const char* name) { return form->findChild<QLineEdit*>(name); }
    static QComboBox* box(QWidget* form, const char* name) { return form->findChild<QComboBox*>(name); }
    // Types into a size field and confirms by leaving it (Return would also press a dialog's default button).
    static void type(QLineEdit* edit, const QString& text)
    {
        // Without an active window setFocus has no full effect, and leaving the field would then
        // not count as the end of editing.
        QApplication::setActiveWindow(edit->window());
        edit->setFocus();
        // Makes the typed text replace the old value instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    DialogWorld world;
};

TEST_F(ProjectSettings, ShowsTheProjectFormatAsTheFormCan)
{
    // The shown size is held to 160 to 1920 by 128 to 1440 and made even, each side by itself:
    // 3840x2160 becomes 1920x1440 and so turns from 16:9 into 4:3, 1281x721 becomes 1280x720, and
    // 3x-9 becomes 160x128. Values without a row of their own fall back to the first one: resize
    // mode 7 to Letterbox, 96000 to 8000, six channels to Mono.
    const struct
    {
        Format format;
        QString geometry, width, height, resize, rate, channels;
    } cases[] = {
        { { 1280, 720, 1, 48000, 2 }, "1280x720 (16:9)", "1280", "720", "Stretch", "48000", "Stereo" },
        { { 1024, 768, 2, 22050, 1 }, "Custom", "1024", "768", "Crop", "22050", "Mono" },
        { { 3840, 2160, 7, 96000, 6 }, "1920x1440 (4:3)", "1920", "1440", "Letterbox", "8000", "Mono" },
        { { 1281, 721, 0, 44100, 2 }, "1280x720 (16:9)", "1280", "720", "Letterbox", "44100", "Stereo" },
        { { 3, -9, 0, 44100, 2 }, "Custom", "160", "128", "Letterbox", "44100", "Stereo" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format);
        world.setFormat(
            c.format.width, c.format.height, c.format.resizeMode, c.format.sampleRate, c.format.channelLayout);
        ProjectSettingsWidget form;
        form.setSources(world.video(), world.audio());
        EXPECT_EQ(box(&form, "geometry")->currentText(), c.geometry);
        EXPECT_EQ(field(&form, "width")->text(), c.width);
        EXPECT_EQ(field(&form, "height")->text(), c.height);
        EXPECT_EQ(box(&form, "resizeMethod")->currentText(), c.resize);
        EXPECT_EQ(box(&form, "sampleRate")->currentText(), c.rate);
        EXPECT_EQ(box(&form, "channels")->currentText(), c.channels);
    }
}

TEST_F(ProjectSettings, TheTablesOfChoices)
{
    ProjectSettingsWidget form;
    const auto items = [](QComboBox* combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    // The order counts as well as the texts, since other tests choose rows by index, such as 2 for
    // 1280x720 and 6 for "Custom".
    EXPECT_EQ(items(box(&form, "geometry")),
        (QStringList { "320x240 (4:3)", "640x480 (4:3)", "1280x720 (16:9)", "1280x960 (4:3)", "1920x1080 (16:9)",
            "1920x1440 (4:3)", "Custom" }));
    EXPECT_EQ(items(box(&form, "resizeMethod")), (QStringList { "Letterbox", "Stretch", "Crop" }));
    EXPECT_EQ(items(box(&form, "sampleRate")),
        (QStringList { "8000", "11025", "12000", "16000", "22050", "24000", "32000", "44100", "48000" }));
    EXPECT_EQ(items(box(&form, "channels")), (QStringList { "Mono", "Stereo" }));
    // Before any source the fields are empty and nothing is applied.
    EXPECT_TRUE(field(&form, "width")->text().isEmpty());
    form.apply();
    // Both sides are divided by their greatest common divisor, here 120. A zero side gives 0:0.
    // The LL suffix makes the expected pair the same 64-bit type as the result.
    EXPECT_EQ(ProjectSettingsWidget::aspectRatio(1920, 1080), qMakePair(16LL, 9LL));
    EXPECT_EQ(ProjectSettingsWidget::aspectRatio(0, 1080), qMakePair(0LL, 0LL));
}

TEST_F(ProjectSettings, SizeFieldsFixUpToEvenSizesInRange)
{
    ProjectSettingsWidget form;
    // Text that is no number counts as 0 and is raised to the minimum, 160 for a width and 128 for
    // a height. Odd numbers go down, so 1001 becomes 1000, and a height of 5000 stops at 1440.
    const struct
    {
        const char* field;
        QString typed, fixed;
    } cases[] = {
        { "width", "abc", "160" },
        { "width", "", "160" },
        { "width", "-7", "160" },
        { "width", "1001", "1000" },
        { "width", "1921", "1920" },
        { "width", "99999999999", "160" }, // not an int: counts as 0
        { "height", "129", "128" },
        { "height", "5000", "1440" },
        { "height", "721", "720" },
        { "height", "x1", "128" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed.toStdString());
        QString text = c.typed;
        // Calls the validator directly, without focus or key events. It changes the string in
        // place, so it gets a copy.
        field(&form, c.field)->validator()->fixup(text);
        EXPECT_EQ(text, c.fixed);
    }
}

TEST_F(ProjectSettings, SelectResolutionClampsAndFindsTheRow)
{
    world.setFormat(1280, 720, 0, 44100, 2);
    ProjectSettingsWidget form;
    form.setSources(world.video(), world.audio());
    // The spy can keep the signal's argument only if its type is registered, under the name
    // without a space that Qt uses in normalised signatures.
    qRegisterMetaType<QPair<int, int>>("QPair<int,int>");
    QSignalSpy shown(&form, &ProjectSettingsWidget::geometryChanged);
    // The row is looked up after clamping and rounding: 641x481 becomes 640x480 and finds its
    // preset, while -1x100000 becomes 160x1440 and has none.
    const struct
    {
        int width, height;
        QString row, shownWidth, shownHeight;
    } cases[] = {
        { 1024, 768, "Custom", "1024", "768" },
        { 1281, 721, "1280x720 (16:9)", "1280", "720" },
        { 160, 128, "Custom", "160", "128" },
        { -1, 100000, "Custom", "160", "1440" },
        { 641, 481, "640x480 (4:3)", "640", "480" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Drops the signals of earlier cases, so that the emptiness check below speaks for this
        // call only.
        shown.clear();
        form.selectResolution(c.width, c.height);
        EXPECT_EQ(box(&form, "geometry")->currentText(), c.row);
        EXPECT_EQ(field(&form, "width")->text(), c.shownWidth);
        EXPECT_EQ(field(&form, "height")->text(), c.shownHeight);
        ASSERT_FALSE(shown.isEmpty());
        // Only the last signal has to carry the final size; the test leaves open how many come
        // before it.
        const auto size = shown.last().at(0).value<QPair<int, int>>();
        EXPECT_EQ(size, qMakePair(c.shownWidth.toInt(), c.shownHeight.toInt()));
    }
}

TEST_F(ProjectSettings, KeepAspectDerivesTheOtherSide)
{
    world.setFormat(1280, 720, 0, 44100, 2);
    ProjectSettingsWidget form;
    form.setSources(world.video(), world.audio());
    // Typing and leaving a field need a visible window that can take the focus.
    form.show();
    QLineEdit* width = field(&form, "width");
    QLineEdit* height = field(&form, "height");
    ASSERT_TRUE(form.findChild<QToolButton*>("keepRatioButton")->isChecked());

    type(width, "1000");
    EXPECT_EQ(height->text(), "562"); // 562.5 rounds to 563, made even
    type(width, "640");
    // 640 * 720 / 1280 = 360, which is already even.
    EXPECT_EQ(height->text(), "360");
    EXPECT_EQ(box(&form, "geometry")->currentText(), "Custom");

    // A height whose width leaves the range: the clamped size matches a preset, which becomes the reference.
    type(height, "1440");
    // At 16:9 a height of 1440 would need a width of 1440 * 1280 / 720 = 2560, which is cut to
    // 1920.
    EXPECT_EQ(width->text(), "1920");
    EXPECT_EQ(box(&form, "geometry")->currentText(), "1920x1440 (4:3)");
    EXPECT_EQ(form.referenceSize(), qMakePair(1920, 1440));

    // Choosing a preset makes its size the reference; "Custom" changes neither the fields nor the reference.
    box(&form, "geometry")->setCurrentIndex(2);
    // Row 2 is 1280x720.
    EXPECT_EQ(form.referenceSize(), qMakePair(1280, 720));
    box(&form, "geometry")->setCurrentIndex(6);
    EXPECT_EQ(width->text(), "1280");
    EXPECT_EQ(form.referenceSize(), qMakePair(1280, 720));

    // Keep-aspect off: the typed size stands, made even, and becomes the reference.
    form.findChild<QToolButton*>("keepRatioButton")->click();
    EXPECT_EQ(form.findChild<QToolButton*>("keepRatioButton")->toolTip(), "Scale proportionally");
    type(width, "1001");
    EXPECT_EQ(width->text(), "1000");
    EXPECT_EQ(height->text(), "720");
    EXPECT_EQ(form.referenceSize(), qMakePair(1000, 720));
}

TEST_F(ProjectSettings, OkWritesOnlyWhatTheUserChanged)
{
    // OK compares the form with what it showed at first, not with the project. An untouched
    // 3840x2160 therefore survives, although the form could only show 1920x1440.
    const struct
    {
        const char* name;
        // In the case with width 1280 the ratio comes from this size and not from the shown one:
        // 1280 * 2160 / 3840 = 720, whereas the shown 1920x1440 would give 960.
        Format before;
        std::function<void(QWidget*)> edits;
        Format after;
    } cases[] = {
        { "untouched", { 3840, 2160, 7, 96000, 6 }, [](QWidget*) {}, { 3840, 2160, 7, 96000, 6 } },
        { "width 1280 with keep-aspect", { 3840, 2160, 7, 96000, 6 },
            [](QWidget* form) { type(field(form, "width"), "1280"); }, { 1280, 720, 7, 96000, 6 } },
        { "48000 chosen", { 1024, 768, 0, 44100, 2 },
            [](QWidget* form) { box(form, "sampleRate")->setCurrentText("48000"); }, { 1024, 768, 0, 48000, 2 } },
        { "all chosen", { 3840, 2160, 7, 96000, 6 },
            [](QWidget* form) {
                // Rows count from 0, so these are 640x480, Crop, 11025 and Stereo. For the resize
                // mode the row equals the stored number, while channel row 1 stands for a layout
                // of 2.
                box(form, "geometry")->setCurrentIndex(1);
                box(form, "resizeMethod")->setCurrentIndex(2);
                box(form, "sampleRate")->setCurrentIndex(1);
                box(form, "channels")->setCurrentIndex(1);
            },
            { 640, 480, 2, 11025, 2 } },
        // The frame size is one value: a preset whose one side matches what the form showed still sets both sides.
        { "1920x1080 chosen for 3840x2160", { 3840, 2160, 7, 96000, 6 },
            [](QWidget* form) { box(form, "geometry")->setCurrentText("1920x1080 (16:9)"); },
            { 1920, 1080, 7, 96000, 6 } },
        { "1280x960 chosen for 1281x721", { 1281, 721, 1, 44100, 2 },
            [](QWidget* form) { box(form, "geometry")->setCurrentText("1280x960 (4:3)"); },
            { 1280, 960, 1, 44100, 2 } },
        { "1281x721 untouched but the resize mode", { 1281, 721, 1, 44100, 2 },
            [](QWidget* form) { box(form, "resizeMethod")->setCurrentText("Crop"); }, { 1281, 721, 2, 44100, 2 } },
        // The row the form showed for an unknown rate counts as untouched: the project keeps its own rate.
        { "8000 shown for 96000", { 1280, 720, 0, 96000, 2 },
            [](QWidget* form) { box(form, "sampleRate")->setCurrentIndex(0); }, { 1280, 720, 0, 96000, 2 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.setFormat(
            c.before.width, c.before.height, c.before.resizeMode, c.before.sampleRate, c.before.channelLayout);
        // Created after setFormat, so that preparing the project does not show up in the log.
        FormatLog log(world.timeline);
        ProjectSettingsDialog dialog;
        dialog.setSources(world.video(), world.audio());
        const Shown shown = drive([&] { dialog.exec(); },
            [&](QDialog* running) {
                // The edits run while the dialog is open, and before OK reads the fields.
                c.edits(dialog.settingsWidget());
                press(running, QDialogButtonBox::Ok);
            });
        EXPECT_EQ(shown.title, "Project settings");
        EXPECT_EQ(project(), c.after);
        // One request for the audio format, then one for the video format, also when nothing differs.
        EXPECT_EQ(log.heard, (std::vector<std::string> { "audio", "video" }));
    }
}

TEST_F(ProjectSettings, AWidthStillBeingTypedCountsOnOk)
{
    world.setFormat(1280, 720, 0, 44100, 2);
    ProjectSettingsDialog dialog;
    dialog.setSources(world.video(), world.audio());
    drive([&] { dialog.exec(); },
        [&](QDialog* running) {
            QLineEdit* width = field(running, "width");
            QApplication::setActiveWindow(running);
            width->setFocus();
            width->selectAll();
            // No Tab follows, so the field keeps the focus and its editing is not finished when
            // the dialog is accepted.
            QTest::keyClicks(width, "640");
            EXPECT_TRUE(width->hasFocus());
            // Accepting directly avoids a click on OK, which could move the focus and so end the
            // editing first.
            dialog.accept();
        });
    // The height follows the unfinished width as well: 640 * 720 / 1280 = 360.
    EXPECT_EQ(project(), (Format { 640, 360, 0, 44100, 2 }));
}

TEST_F(ProjectSettings, CancelWritesNothingButKeepsTheAspectChoice)
{
    world.setFormat(1280, 720, 0, 44100, 2);
    FormatLog log(world.timeline);
    {
        // The inner block destroys the dialog before the checks, so anything written at its
        // destruction would be noticed too.
        ProjectSettingsDialog dialog;
        dialog.setSources(world.video(), world.audio());
        drive([&] { dialog.exec(); },
            [&](QDialog* running) {
                running->findChild<QToolButton*>("keepRatioButton")->click();
                // Picks 320x240, a real difference from the project that Cancel has to drop.
                box(running, "geometry")->setCurrentIndex(0);
                EXPECT_EQ(running->minimumSize(), running->maximumSize()); // fixed once shown
                press(running, QDialogButtonBox::Cancel);
            });
    }
    EXPECT_TRUE(log.heard.empty());
    EXPECT_EQ(project(), (Format { 1280, 720, 0, 44100, 2 }));
    // The click on the ratio button is kept despite Cancel, unlike the edits to the format.
    EXPECT_FALSE(Settings::keepVideoAspect());
    // A new form takes the state of its button from the stored setting, even before it has any
    // sources.
    ProjectSettingsWidget next;
    EXPECT_FALSE(next.findChild<QToolButton*>("keepRatioButton")->isChecked());
    EXPECT_EQ(next.findChild<QToolButton*>("keepRatioButton")->toolTip(), "Scale proportionally");
}

} // namespace
} // namespace DialogTest
