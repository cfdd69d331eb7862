// The voice-over panel on its own: its form, the quality list through a language change, the LED meter's rows, and
// a panel bound to nothing, which takes every click and event without acting.
#include "VoiceOverWidget.h"

#include "widget/QLedMatrix.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The order matters as much as the texts: a quality is stored as its index in this list. Each
// sample rate has its mono entry first and its stereo entry second, so index 5 is 44.1 kHz stereo.
const std::vector<std::string> kQualities { "11.025 kHz, mono, 16 bit", "11.025 kHz, stereo, 16 bit",
    "22.05 kHz, mono, 16 bit", "22.05 kHz, stereo, 16 bit", "44.1 kHz, mono, 16 bit", "44.1 kHz, stereo, 16 bit",
    "48 kHz, mono, 16 bit", "48 kHz, stereo, 16 bit" };

std::vector<std::string> entries(const QComboBox& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.itemText(i).toStdString());
    return texts;
}

TEST(VoiceOverForm, ControlsAsBuilt)
{
    VoiceOverWidget panel;
    auto* quality = panel.findChild<QComboBox*>("audioQualityComboBox");
    ASSERT_NE(quality, nullptr);
    EXPECT_EQ(entries(*quality), kQualities);
    // The default is 44.1 kHz, stereo, 16 bit.
    EXPECT_EQ(quality->currentIndex(), 5);
    // The sizes have to agree before the loop indexes both lists. The loop then pins each value to
    // its list position, which lets the panel pass the index on as the quality.
    ASSERT_EQ(VoiceOverWidget::audioQualityValues.size(), kQualities.size());
    for (std::size_t i = 0; i < kQualities.size(); ++i)
        EXPECT_EQ(VoiceOverWidget::audioQualityValues[i], int(i));

    auto* slider = panel.findChild<QSlider*>("volumeSlider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->value(), 100);
    auto* meter = panel.findChild<QLedMatrix*>("peakValue");
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->rowCount(), 5);
    EXPECT_EQ(meter->columnCount(), 5);
    // Equal minimum and maximum sizes fix the meter at 20 by 20 pixels whatever the layout offers.
    EXPECT_EQ(meter->minimumSize(), QSize(20, 20));
    EXPECT_EQ(meter->maximumSize(), QSize(20, 20));
    EXPECT_EQ(meter->toolTip(), "Volume peak level");
    EXPECT_EQ(meter->backgroundMode(), Qt::TransparentMode);
    EXPECT_EQ(meter->backgroundColor().alpha(), 0);
    // With an alpha of 0 the dark LEDs, like the background, let the panel show through.
    EXPECT_EQ(meter->darkLedColor(), QColor(34, 34, 34, 0));

    auto* pages = panel.findChild<QStackedWidget*>("stackedWidget");
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->count(), 2);
    // Page 0 offers the start and page 1 the stop, so the index tells whether the panel is idle or
    // busy with a count-down or take. The other voice-over tests read it that way.
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(pages->widget(0)->objectName(), "startRecordingPage");
    EXPECT_EQ(pages->widget(1)->objectName(), "stopRecorgingPage");
    auto* start = panel.findChild<QToolButton*>("startButton");
    auto* stop = panel.findChild<QToolButton*>("stopButton");
    ASSERT_TRUE(start && stop);
    EXPECT_EQ(start->text(), "Start Recording");
    EXPECT_EQ(start->toolTip(), "Start recording from the current position.");
    EXPECT_EQ(start->property("condition").toString(), "voiceover");
    EXPECT_EQ(start->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(stop->text(), "Stop recording");
    EXPECT_EQ(stop->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

    struct Label
    {
        const char* name;
        const char* text;
    };
    for (const Label& label : { Label { "label", "Input source" }, Label { "label_5", "Audio quality" },
             Label { "label_2", "Volume" }, Label { "label_3", "0%" }, Label { "label_4", "100%" } }) {
        auto* widget = panel.findChild<QLabel*>(label.name);
        ASSERT_NE(widget, nullptr) << label.name;
        EXPECT_EQ(widget->text(), label.text);
    }
    auto* error = panel.findChild<QLabel*>("errorLabel");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->wordWrap());
    // The panel is never shown here, so none of its children is visible. isHidden still tells a
    // label that was hidden on purpose from one that merely waits for its parent.
    EXPECT_TRUE(error->isHidden());
    EXPECT_TRUE(panel.windowTitle().isEmpty());
}

TEST(VoiceOverForm, ALanguageChangeKeepsTheQualityChosen)
{
    VoiceOverWidget panel;
    auto* quality = panel.findChild<QComboBox*>("audioQualityComboBox");
    // Index 2 differs from the default 5, so a refill that fell back to the default would be
    // noticed.
    quality->setCurrentIndex(2);
    // Spoils one entry, so that the comparison below passes only if the texts were really set
    // again.
    quality->setItemText(2, "stale");
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&panel, &change);
    EXPECT_EQ(entries(*quality), kQualities) << "the list is filled again";
    EXPECT_EQ(quality->currentIndex(), 2);
}

TEST(VoiceOverMeter, APeakLightsRowsFromTheBottomRoundedHalfUpAndAnAudibleOneAtLeastOne)
{
    struct Case
    {
        // Number of rows in the meter, the linear peak from 0 to 1, and the rows expected to be
        // lit.
        int rows;
        double peak;
        int lit;
    };
    // Rows times peak is rounded half up: 5 x 0.5 = 2.5 gives 3, 5 x 0.29 = 1.45 gives 1 and 5 x
    // 0.3 = 1.5 gives 2. A peak of 0.09 gives 0.45 and would round to none, but from 0.01 (-40
    // dBFS) upwards at least one row lights. A meter without rows lights none, even for an audible
    // peak.
    for (const Case c : { Case { 5, 0.0, 0 }, Case { 5, 0.5, 3 }, Case { 5, 1.0, 5 }, Case { 5, 0.09, 1 },
             Case { 5, 0.0891, 1 } /* -21 dBFS */, Case { 5, 0.0099, 0 } /* below -40 dBFS */, Case { 5, 0.01, 1 },
             Case { 5, 0.1, 1 }, Case { 5, 0.29, 1 }, Case { 5, 0.3, 2 }, Case { 5, 0.89, 4 }, Case { 5, 0.9, 5 },
             Case { 0, 0.7, 0 }, Case { 7, 0.5, 4 } })
        EXPECT_EQ(VoiceOverWidget::litRows(c.rows, c.peak), c.lit) << c.rows << " rows, peak " << c.peak;
}

TEST(VoiceOverMeter, TheThemeGivesTheMeterItsColours)
{
    QFile theme(QStringLiteral(SPLICERLY_SOURCE_DIR "/resources/themes/Default/style.qss"));
    ASSERT_TRUE(theme.open(QIODevice::ReadOnly));
    VoiceOverWidget panel;
    EXPECT_FALSE(panel.peakIdleColor().isValid()) << "the code holds no colour of its own";
    panel.setStyleSheet(QString::fromUtf8(theme.readAll()));
    // Style sheet properties reach a widget when it is polished, which otherwise waits until it is
    // first shown.
    panel.ensurePolished();
    EXPECT_TRUE(panel.peakIdleColor().isValid());
    EXPECT_TRUE(panel.peakActiveColor().isValid());
    // Equal colours would make lit and unlit rows look the same.
    EXPECT_NE(panel.peakIdleColor(), panel.peakActiveColor());
}

// No controllers are created in this test and no setter is called before the first clicks, so the
// panel meets each event with its initial null playback, timeline and record.
TEST(VoiceOverUnbound, APanelBoundToNothingTakesEveryEventWithoutActing)
{
    QWidget window;
    auto* panel = new VoiceOverWidget(&window);
    window.resize(420, 260);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    auto* pages = panel->findChild<QStackedWidget*>("stackedWidget");
    auto* devices = panel->findChild<QComboBox*>("devicesComboBox");
    EXPECT_EQ(devices->count(), 0) << "no capture controller answered";

    panel->findChild<QToolButton*>("startButton")->click();
    EXPECT_EQ(pages->currentIndex(), 0) << "without a capture record, playback and timeline a start does nothing";
    // The stop button lies on the page that is not showing. A call to click() still triggers it,
    // where a simulated mouse click would need it on screen.
    panel->findChild<QToolButton*>("stopButton")->click();
    panel->findChild<QSlider*>("volumeSlider")->setValue(30);
    panel->setPlayback(nullptr);
    panel->setTimeline(nullptr);
    // Hiding is what leaving the page does to the panel, and it has to cope with having no take to
    // end.
    panel->hide();
    panel->show();
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(panel, &change);
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_TRUE(devices->isEnabled());
}

} // namespace
