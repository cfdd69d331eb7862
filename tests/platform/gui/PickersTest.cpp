// The pickers of the title editors, driven as a user drives them: clicks on their buttons and the colour dialog.
#include "Korrin/Gui/AdvancedColorPicker.h"
#include "Korrin/Gui/FontStylePicker.h"
#include "Korrin/Gui/LineWidthComboBox.h"
#include "Korrin/Gui/TextAlignPicker.h"

#include <QColorDialog>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Korrin::Gui;

// Opens the picker's dialog with a click and waits for it.
QColorDialog* clickOpen(AdvancedColorPicker& picker)
{
    // The picker has to open its dialog without blocking in a modal loop: the click returns, and
    // dialog() is read straight after it. The result is null when the click opened nothing.
    QTest::mouseClick(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    return picker.dialog();
}

TEST(AdvancedColorPicker, ReportsLiveColoursAndTheFinishedChoice)
{
    AdvancedColorPicker picker;
    picker.show();
    // Both spies listen before the first setColor, so the zero count below covers that call too.
    QSignalSpy live(&picker, &AdvancedColorPicker::changedColor);
    QSignalSpy done(&picker, &AdvancedColorPicker::doneSelectionWithColor);
    picker.setColor(Qt::red);
    EXPECT_EQ(picker.color(), QColor(Qt::red));
    EXPECT_EQ(live.count(), 0) << "showing a colour reports nothing";

    QColorDialog* dialog = clickOpen(picker);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QColorDialog::DontUseNativeDialog));
    EXPECT_TRUE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_EQ(dialog->currentColor(), QColor(Qt::red));
    // Two changes must give exactly two live signals. Opening the dialog on red therefore may not
    // count as a change, and index 1 holds the second colour, blue.
    dialog->setCurrentColor(Qt::green);
    dialog->setCurrentColor(Qt::blue);
    ASSERT_EQ(live.count(), 2);
    EXPECT_EQ(live.at(1).at(0).value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(picker.color(), QColor(Qt::blue)) << "the swatch follows the live colour";
    EXPECT_EQ(done.count(), 0) << "no choice is finished while the dialog is open";
    clickOpen(picker);
    EXPECT_EQ(picker.dialog(), dialog) << "a second click keeps the one dialog";

    // Accepting reports the last live colour once and leaves dialog() null at once, so the old
    // pointer is not used from here on.
    dialog->accept();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.front().front().value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(picker.dialog(), nullptr);
}

TEST(AdvancedColorPicker, CancelGoesBackToTheColourBefore)
{
    AdvancedColorPicker picker;
    // The property is set by its name at run time, so a misspelt name would still compile. It
    // comes before the click because the dialog's alpha option is checked as soon as it opens.
    picker.setProperty("opacityAdjustmentAvailable", false);
    picker.show();
    picker.setColor(QColor(10, 20, 30));
    QSignalSpy live(&picker, &AdvancedColorPicker::changedColor);
    QSignalSpy done(&picker, &AdvancedColorPicker::doneSelectionWithColor);
    QColorDialog* dialog = clickOpen(picker);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    dialog->setCurrentColor(Qt::yellow);
    dialog->reject();
    EXPECT_EQ(done.count(), 0);
    // The two live signals are yellow and then the old colour sent again by the cancel. A listener
    // that follows just the live signal thus ends on 10, 20, 30 without hearing of a finished
    // choice.
    ASSERT_EQ(live.count(), 2);
    EXPECT_EQ(live.back().front().value<QColor>(), QColor(10, 20, 30));
    EXPECT_EQ(picker.color(), QColor(10, 20, 30));

    // Cancelling without a change reports nothing.
    dialog = clickOpen(picker);
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    // The spy was not cleared, so this is still the 2 from the first round.
    EXPECT_EQ(live.count(), 2);
}

TEST(AdvancedColorPicker, DisabledPickerOpensNothing)
{
    AdvancedColorPicker picker;
    picker.show();
    picker.setEnabled(false);
    EXPECT_EQ(clickOpen(picker), nullptr);
}

TEST(FontStylePicker, ClicksReportAndApplyTheStyle)
{
    FontStylePicker picker;
    picker.show();
    QSignalSpy changed(&picker, &FontStylePicker::styleChanged);
    // Italic starts on and bold off, so the clicks below test switching in both directions.
    QFont shown("Sans", 17);
    shown.setItalic(true);
    picker.setFont(shown);
    EXPECT_EQ(changed.count(), 0) << "showing a style reports nothing";
    EXPECT_TRUE(picker.italicButton()->isChecked());
    EXPECT_FALSE(picker.boldButton()->isChecked());

    // The buttons are toggles: bold goes on, italic goes off and underline goes on, with one
    // signal for each click.
    QTest::mouseClick(picker.boldButton(), Qt::LeftButton);
    QTest::mouseClick(picker.italicButton(), Qt::LeftButton);
    QTest::mouseClick(picker.underlineButton(), Qt::LeftButton);
    EXPECT_EQ(changed.count(), 3);
    // The font passed in differs from the shown one in family and size, so a result carrying Sans
    // or 17 would give away that more than the style was copied.
    const QFont applied = picker.apply(QFont("Serif", 31));
    EXPECT_TRUE(applied.bold());
    EXPECT_FALSE(applied.italic());
    EXPECT_TRUE(applied.underline());
    EXPECT_EQ(applied.family(), QFont("Serif").family()) << "family and size are kept";
    EXPECT_EQ(applied.pointSize(), 31);
}

TEST(TextAlignPicker, ClicksReportTheAlignmentAndShowingDoesNot)
{
    TextAlignPicker picker;
    picker.show();
    std::vector<Qt::Alignment> changed;
    QObject::connect(
        &picker, &TextAlignPicker::alignmentChanged, [&changed](Qt::Alignment a) { changed.push_back(a); });
    EXPECT_EQ(picker.alignment(), Qt::AlignLeft);
    // The picker knows horizontal alignments only. Vertical flags are dropped, so centre in both
    // directions becomes AlignHCenter, and no flag at all falls back to left. Qt gives
    // AlignTrailing the same value as AlignRight.
    const struct
    {
        Qt::Alignment shown;
        Qt::Alignment expected;
    } cases[] = {
        { Qt::AlignRight, Qt::AlignRight },
        { Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignHCenter },
        { Qt::AlignJustify, Qt::AlignJustify },
        { Qt::Alignment(), Qt::AlignLeft },
        { Qt::AlignTrailing, Qt::AlignRight },
    };
    for (const auto& c : cases) {
        picker.setAlignment(c.shown);
        EXPECT_EQ(picker.alignment(), c.expected) << int(c.shown);
    }
    EXPECT_TRUE(changed.empty());
    // The table above ends on right, so these clicks go from right to centre, to justify, to left.
    // Each one is a real change and must report once, which makes 3.
    for (Qt::Alignment a : { Qt::AlignHCenter, Qt::AlignJustify, Qt::AlignLeft }) {
        QTest::mouseClick(picker.button(a), Qt::LeftButton);
        ASSERT_FALSE(changed.empty());
        EXPECT_EQ(changed.back(), a);
        EXPECT_EQ(picker.alignment(), a);
    }
    EXPECT_EQ(changed.size(), 3u);
}

TEST(LineWidthComboBox, EntriesCarryTheirWidthAndPaint)
{
    LineWidthComboBox box;
    EXPECT_EQ(box.count(), 0) << "the owner adds the widths it offers";
    // The argument is the largest width, not the number of entries: 4 adds the widths 0 to 4,
    // which makes five. Index and width are therefore equal, and the text stays empty.
    box.addWidths(4);
    ASSERT_EQ(box.count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(box.itemData(i, Qt::UserRole).toInt(), i);
        EXPECT_TRUE(box.itemText(i).isEmpty());
    }
    // The box is never shown, so no layout gives it a size. It is set by hand, and the row read
    // below is 24 / 2 = 12.
    box.resize(80, 24);
    box.setCurrentIndex(3);
    QImage image(box.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    box.render(&image);
    // The sample of width 3 draws through the middle of the field.
    int dark = 0;
    for (int x = 0; x < image.width(); ++x)
        dark += qGray(image.pixel(x, image.height() / 2)) < 100 ? 1 : 0;
    EXPECT_GT(dark, 20);
}

} // namespace
