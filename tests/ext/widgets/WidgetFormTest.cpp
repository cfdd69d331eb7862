/*
 * Builds a window from a form compiled by uic, checks that the properties given in the form
 * reached the widgets, and saves a picture of each widget. Every test sets up its own window, so
 * values filled in for the pictures do not affect the property checks.
 */
#include "WidgetTesting.h"

#include "ui_WidgetKitForm.h"
#include "widget/MSliderThumb.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>

namespace {

class WidgetFormTest : public ::testing::Test
{
protected:
    void SetUp() override { form.setupUi(&window); }

    // Owns the widgets that setupUi creates; the form only holds pointers to them, valid as long
    // as this window lives.
    QWidget window;
    Ui::WidgetKitForm form;
};

} // namespace

// A form description compiled by uic builds every widget of the kit and sets it up through its properties.
TEST_F(WidgetFormTest, FormDescriptionSetsUpEveryWidget)
{
    EXPECT_FALSE(form.presetCombo->widePopupEnabled());
    EXPECT_FALSE(form.presetCombo->mouseWheelEnabled());
    EXPECT_EQ(form.presetCombo->displayText(), "Choose a preset");
    EXPECT_EQ(form.pathLabel->originalText(), "/home/user/Videos/A rather long folder name/holiday.mp4");
    EXPECT_FALSE(form.pathLabel->isClickable());
    // A new slider has a groove offset of 6, so 8 shows that the form's value was applied.
    EXPECT_EQ(form.rangeSlider->grooveOffset(), 8);
    EXPECT_EQ(form.rangeSlider->maximum(), 500);
    EXPECT_EQ(form.timeSlider->endTime(), 60000);
    EXPECT_EQ(form.timeSlider->maximum(), 1000);
    EXPECT_EQ(form.timeSlider->styleTag(), "seekBar");
    EXPECT_EQ(form.timeSlider->displayFormatList(), QStringList({ "mm:ss", "hh:mm:ss" }));
    EXPECT_FALSE(form.volumeButton->shadow());
    EXPECT_EQ(form.timer->rowCount(), 7);
    EXPECT_EQ(form.timer->columnCount(), 59);
    EXPECT_EQ(form.timer->backgroundMode(), Qt::TransparentMode);
    EXPECT_EQ(form.timer->darkLedColor(), QColor(34, 34, 34, 100));
    EXPECT_EQ(form.timer->backgroundColor().alpha(), 0);
}

// Renders each widget of the kit to a PNG under the build tree, for a person to look at.
TEST_F(WidgetFormTest, ScreenshotsOfEveryWidget)
{
    form.presetCombo->addItems({ "HD 720p", "Full HD 1080p" });
    form.rangeSlider->setValue(200);
    form.rangeSlider->addThumb("out")->setValue(400);
    form.timeSlider->setTime(20000);
    form.volumeButton->setValue(60);
    // Covers the 7 rows and 59 columns checked above. Lighting every third cell, shifted by one
    // from row to row, gives diagonal stripes. The row comes first in setColorAt, although the
    // outer loop runs over columns.
    for (int column = 0; column < 59; ++column)
        for (int row = 0; row < 7; ++row)
            if ((column + row) % 3 == 0)
                form.timer->setColorAt(row, column, 0xFFFF8800);
    window.resize(280, 260);
    WidgetTesting::showWindow(window);

    // One folder per platform: the offscreen and the X11 runs may go at once.
    const QDir directory(QString(WIDGETS_SCREENSHOT_DIR) + "/" + QGuiApplication::platformName());
    // Saving an image does not create folders, so the path must exist first; mkpath also succeeds
    // when it already does.
    ASSERT_TRUE(directory.mkpath("."));
    const QList<QWidget*> widgets = { form.presetCombo, form.pathLabel, form.rangeSlider, form.timeSlider,
        form.volumeButton, form.timer, &window };
    for (QWidget* widget : widgets) {
        // Files are named after the class, so two widgets of one class in the list would overwrite
        // each other's picture. The window gets a name of its own.
        const QString name = widget == &window ? QString("WidgetKitForm") : widget->metaObject()->className();
        const QString path = directory.filePath(name + ".png");
        const QImage image = WidgetTesting::renderImage(*widget);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        // Reading the file back shows that it can be decoded; an unreadable one would give a null
        // image of size 0 by 0.
        EXPECT_EQ(QImage(path).size(), widget->size()) << path.toStdString();
    }
}
