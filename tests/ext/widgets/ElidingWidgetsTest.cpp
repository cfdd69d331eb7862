/*
 * Checks how MLabel and MComboBox cope with text that is wider than the widget, and the settings
 * around that. Label results are read from its properties straight after a resize or a setter
 * call, while combo box tooltips are read after a paint. Where the drawing itself matters, a plain
 * QComboBox is set up alongside and the two rendered images must be equal, so no stored reference
 * pictures are needed. The remaining combo box tests cover size hints, the mouse wheel and the two
 * kinds of popup, a custom widget and the built-in list.
 */
#include "WidgetTesting.h"

#include "widget/MComboBox.h"
#include "widget/MLabel.h"

#include <QComboBox>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

const QChar Ellipsis(0x2026);
const QString LongText = QStringLiteral("A considerably longer text that cannot fit into a narrow form");

// Wraps a text in U+202A (left-to-right embedding) and U+202C (pop directional formatting).
// MLabel's text() and toolTip() come back in this form, while originalText() comes back bare.
// Width limits are measured on the wrapped string because that is what the label holds.
QString marked(const QString& text)
{
    return QChar(0x202A) + text + QChar(0x202C);
}

// Paints the widget, which is where the combo box decides what it shows.
QImage paint(QWidget& widget)
{
    return WidgetTesting::renderImage(widget);
}

} // namespace

TEST(MLabel, ShowsItsNameUntilATextIsSet)
{
    MLabel label;
    // The initial text has no direction marks, unlike a text set through setOriginalText().
    EXPECT_EQ(label.text(), "MLabel");
    EXPECT_EQ(label.originalText(), "MLabel");
    EXPECT_EQ(MLabel::CLICKABLE, "clickable");
}

TEST(MLabel, OriginalTextComesBackWithoutMarksAndAnnouncesOnlyChanges)
{
    MLabel label;
    QSignalSpy changed(&label, &MLabel::originalTextChanged);
    label.setOriginalText("Frame size");
    label.setOriginalText("Frame size");
    EXPECT_EQ(label.originalText(), "Frame size");
    // The second, identical call must not emit. This is an ASSERT because the next line reads
    // element 0 and would be out of range on an empty spy.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toString(), "Frame size");

    // Through the property system as forms do.
    EXPECT_TRUE(label.setProperty("originalText", "Sample rate"));
    EXPECT_EQ(label.property("originalText").toString(), "Sample rate");
    EXPECT_EQ(changed.count(), 2);
}

TEST(MLabel, ElidesToItsWidthWithTheFullTextAsTooltip)
{
    MLabel label;
    label.setOriginalText(LongText);
    WidgetTesting::showWindow(label);
    const int fullWidth = label.fontMetrics().horizontalAdvance(marked(LongText));
    struct Case
    {
        int width;
        bool elided;
    };
    // One label goes through all widths in this order on purpose. The return to a wide label after
    // 60 pixels shows that the full text is restored and the tooltip cleared, so shortening has to
    // start from the original text and not from the already shortened one.
    for (const Case& c : { Case { fullWidth + 40, false }, Case { fullWidth / 2, true }, Case { 60, true },
             Case { fullWidth + 200, false }, Case { 5, true } }) {
        label.resize(c.width, 20);
        if (c.elided) {
            // At 5 pixels even the ellipsis may not fit, so an empty text is accepted as well.
            EXPECT_TRUE(label.text().contains(Ellipsis) || label.text().isEmpty())
                << c.width << " " << label.text().toStdString();
            EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), c.width) << c.width;
            EXPECT_EQ(label.toolTip(), marked(LongText)) << c.width;
        } else {
            EXPECT_EQ(label.text(), marked(LongText)) << c.width;
            EXPECT_TRUE(label.toolTip().isEmpty()) << c.width;
        }
    }

    // Off: the full text whatever the width, and no tooltip.
    label.resize(60, 20);
    // No resize follows, so setEliding() itself has to recompute both the text and the tooltip, in
    // both directions.
    label.setEliding(false);
    EXPECT_EQ(label.text(), marked(LongText));
    EXPECT_TRUE(label.toolTip().isEmpty());
    label.setEliding(true);
    EXPECT_TRUE(label.text().contains(Ellipsis));
}

TEST(MLabel, ElidingLeavesRoomForTheFrame)
{
    MLabel label;
    label.setFrameStyle(QFrame::Box | QFrame::Plain);
    label.setLineWidth(3);
    label.setOriginalText("Fits");
    WidgetTesting::showWindow(label);
    const int textWidth = label.fontMetrics().horizontalAdvance(marked("Fits"));
    // A 3-pixel line on the left and another on the right take 6 pixels, so textWidth + 6 is the
    // narrowest label that still shows the whole text. One pixel less, at textWidth + 5, must
    // already change it.
    label.resize(textWidth + 6, 30);
    EXPECT_EQ(label.text(), marked("Fits"));
    label.resize(textWidth + 5, 30);
    EXPECT_NE(label.text(), marked("Fits"));
}

// A press always reaches QLabel (here: text selection by mouse); only a clickable label reports it.
TEST(MLabel, ReportsPressesOnlyWhenClickable)
{
    for (const bool clickable : { true, false }) {
        MLabel label;
        label.setOriginalText("Select me by dragging across");
        label.setTextInteractionFlags(Qt::TextSelectableByMouse);
        label.setClickable(clickable);
        label.resize(label.sizeHint() + QSize(20, 0));
        WidgetTesting::showWindow(label);
        QSignalSpy clicked(&label, &MLabel::clicked);
        const int y = label.height() / 2;
        // The drag runs from 2 pixels inside the left edge to 2 pixels inside the right one, so it
        // crosses the text. The resulting selection is the evidence that QLabel received the
        // events.
        QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(2, y));
        QTest::mouseMove(&label, QPoint(label.width() - 2, y));
        QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(label.width() - 2, y));
        // The whole drag counts as one report: the move and the release add none.
        EXPECT_EQ(clicked.count(), clickable ? 1 : 0) << clickable;
        EXPECT_TRUE(label.hasSelectedText()) << clickable;
    }
}

class MComboBoxTest : public ::testing::Test
{
protected:
    // Takes the base class so that an MComboBox and the plain box it is compared with get
    // identical contents. Adding items to an empty box makes index 0 current, which the wheel test
    // relies on as its starting point; LongText is index 1.
    static void fill(QComboBox& box)
    {
        box.addItems({ "Short", LongText, "Medium length item" });
        box.resize(300, box.sizeHint().height());
    }
};

TEST_F(MComboBoxTest, StartsWithTheDocumentedSettings)
{
    MComboBox combo;
    EXPECT_TRUE(combo.mouseWheelEnabled());
    EXPECT_TRUE(combo.widePopupEnabled());
    EXPECT_TRUE(combo.isEliding());
    EXPECT_TRUE(combo.displayText().isEmpty());
    // Qt::StrongFocus accepts focus by Tab and by click, but not by turning the wheel over the
    // box.
    EXPECT_EQ(combo.focusPolicy(), Qt::StrongFocus);
    // The list does not shorten its items because the wide popup is on by default; switching that
    // off gives Qt::ElideRight.
    EXPECT_EQ(combo.view()->textElideMode(), Qt::ElideNone);
}

TEST_F(MComboBoxTest, ElidesTheCurrentTextAtNarrowWidthsWithTheFullTextAsTooltip)
{
    MComboBox combo;
    fill(combo);
    combo.setCurrentIndex(1);
    const int textWidth = combo.fontMetrics().horizontalAdvance(LongText);
    struct Case
    {
        int width;
        bool elided;
    };
    // The extra 100 pixels leave room for the frame and the arrow beside the text. The last, wide
    // case follows narrow ones to show that an earlier tooltip is removed.
    for (const Case& c : { Case { textWidth + 100, false }, Case { textWidth / 2, true }, Case { 80, true },
             Case { textWidth + 300, false } }) {
        combo.resize(c.width, combo.height());
        paint(combo);
        // The tooltip is the bare item text, without the direction marks that MLabel adds.
        EXPECT_EQ(combo.toolTip(), c.elided ? LongText : QString()) << c.width;
    }

    // An item that fits clears the tooltip.
    combo.resize(120, combo.height());
    paint(combo);
    // Confirms that a tooltip is present first; otherwise the empty one after switching to the
    // short item would prove nothing.
    EXPECT_EQ(combo.toolTip(), LongText);
    combo.setCurrentIndex(0);
    paint(combo);
    EXPECT_TRUE(combo.toolTip().isEmpty());
}

TEST_F(MComboBoxTest, WithoutElidingOrDisplayTextPaintsLikeAPlainComboBox)
{
    for (const int width : { 80, 300 }) {
        MComboBox combo;
        QComboBox plain;
        fill(combo);
        fill(plain);
        combo.setEliding(false);
        combo.setCurrentIndex(1);
        plain.setCurrentIndex(1);
        // Both boxes take the height of the plain one, since images of different sizes never
        // compare equal.
        combo.resize(width, plain.height());
        plain.resize(width, plain.height());
        EXPECT_EQ(paint(combo), paint(plain)) << width;
        EXPECT_TRUE(combo.toolTip().isEmpty());
    }
}

// The display text is drawn exactly as a plain combo box draws an item of that text, whatever item is current and
// however narrow the box (it is never shortened).
TEST_F(MComboBoxTest, DisplayTextReplacesTheCurrentItem)
{
    for (const int width : { 60, 300 }) {
        for (const int current : { 0, 1 }) {
            MComboBox combo;
            fill(combo);
            combo.setCurrentIndex(current);
            combo.setDisplayText("Choose a preset");
            QComboBox plain;
            plain.addItem("Choose a preset");
            combo.resize(width, plain.sizeHint().height());
            plain.resize(combo.size());
            EXPECT_EQ(paint(combo), paint(plain)) << width << " " << current;
        }
    }
}

TEST_F(MComboBoxTest, MinimumWidthGrowsWithTheDisplayText)
{
    MComboBox combo;
    QComboBox plain;
    fill(combo);
    fill(plain);
    EXPECT_EQ(combo.minimumSizeHint(), plain.minimumSizeHint());

    QSignalSpy changed(&combo, &MComboBox::displayTextChanged);
    combo.setDisplayText("Short");
    const QSize shortHint = combo.minimumSizeHint();
    combo.setDisplayText(LongText);
    // Setting the same text again must stay silent: three calls, two signals.
    combo.setDisplayText(LongText);
    const QSize longHint = combo.minimumSizeHint();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(longHint.height(), plain.minimumSizeHint().height());
    // The room for frame and arrow is the same for both hints, so it cancels out in the difference
    // and only the two text widths remain.
    EXPECT_EQ(longHint.width() - shortHint.width(),
        combo.fontMetrics().horizontalAdvance(LongText) - combo.fontMetrics().horizontalAdvance("Short"));
    // The hint must also leave more than 10 pixels beyond the text itself, which the difference
    // above cannot show.
    EXPECT_GT(longHint.width(), combo.fontMetrics().horizontalAdvance(LongText) + 10);

    combo.setDisplayText(QString());
    EXPECT_EQ(combo.minimumSizeHint(), plain.minimumSizeHint());
}

TEST_F(MComboBoxTest, MouseWheelChangesTheItemOnlyWhenEnabled)
{
    for (const bool enabled : { true, false }) {
        QWidget parent;
        auto* combo = new MComboBox(&parent);
        fill(*combo);
        combo->setMouseWheelEnabled(enabled);
        WidgetTesting::showWindow(parent);
        // A delta of -120 is one wheel notch downwards, which moves a combo box to the next item,
        // here from 0 to 1. When the wheel is disabled the event must stay unaccepted, because Qt
        // passes only ignored wheel events on to the parent.
        const bool accepted = WidgetTesting::wheel(combo, combo->rect().center(), -120);
        EXPECT_EQ(combo->currentIndex(), enabled ? 1 : 0) << enabled;
        EXPECT_EQ(accepted, enabled) << "a disabled wheel is left to the parent";
    }
}

TEST_F(MComboBoxTest, CustomPopupOpensAboveUnlessTooCloseToTheTop)
{
    struct Case
    {
        int windowY;
        bool above;
    };
    // The popup is 100 pixels high. With the window at y = 400 it fits above, its top near 300; at
    // y = 20 its top would be near -80, off the screen, so it has to open below the box.
    for (const Case& c : { Case { 400, true }, Case { 20, false } }) {
        MComboBox combo;
        fill(combo);
        // Qt::ToolTip makes this a top-level window, so its x() and y() are screen coordinates and
        // can be compared with mapToGlobal().
        QWidget popup(nullptr, Qt::ToolTip);
        popup.resize(150, 100);
        combo.setCustomPopup(&popup);
        WidgetTesting::showWindow(combo, QPoint(50, c.windowY));
        const QPoint corner = combo.mapToGlobal(QPoint(0, 0));

        combo.showPopup();
        EXPECT_TRUE(popup.isVisible());
        EXPECT_FALSE(combo.view()->isVisible());
        EXPECT_EQ(popup.x(), corner.x());
        EXPECT_EQ(popup.y(), c.above ? corner.y() - 100 : corner.y() + combo.height()) << c.windowY;
        combo.hidePopup();
        EXPECT_FALSE(popup.isVisible());

        combo.setCustomPopup(nullptr); // back to the list
        combo.showPopup();
        EXPECT_TRUE(combo.view()->isVisible());
        combo.hidePopup();
    }
}

TEST_F(MComboBoxTest, WidePopupListIsAsWideAsTheLongestItem)
{
    for (const bool wide : { true, false }) {
        MComboBox combo;
        fill(combo);
        for (int i = 0; i < 200; ++i) // enough items to scroll
            combo.addItem(QString("Item %1").arg(i));
        combo.setWidePopupEnabled(wide);
        // The box is made much narrower than the longest item, so a wide list can only have got
        // its width from the items.
        combo.resize(100, combo.height());
        WidgetTesting::showWindow(combo);
        combo.showPopup();
        QListView* list = qobject_cast<QListView*>(combo.view());
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->isVisible());
        const int itemWidth = list->sizeHintForColumn(0);
        if (wide) {
            // A non-zero maximum means that the list really scrolls. Without that, adding the
            // scroll bar's width below would test nothing.
            ASSERT_NE(list->verticalScrollBar()->maximum(), 0);
            EXPECT_EQ(list->minimumWidth(), itemWidth + list->verticalScrollBar()->width());
            EXPECT_GE(list->width(), list->minimumWidth());
            EXPECT_EQ(list->textElideMode(), Qt::ElideNone);
        } else {
            // Zero is the default minimum width of a widget, meaning that the list is not forced
            // wider.
            EXPECT_EQ(list->minimumWidth(), 0);
            EXPECT_EQ(list->textElideMode(), Qt::ElideRight);
        }
        combo.hidePopup();
    }
}

TEST_F(MComboBoxTest, TogglingTheWidePopupReplacesTheListAndAnnouncesChangesOnly)
{
    MComboBox combo;
    fill(combo);
    QSignalSpy changed(&combo, &MComboBox::widePopupEnabledChanged);
    // The wide popup is already on, so this call changes nothing and must not emit.
    combo.setWidePopupEnabled(true);
    EXPECT_EQ(changed.count(), 0);
    combo.setWidePopupEnabled(false);
    EXPECT_EQ(combo.view()->textElideMode(), Qt::ElideRight);
    combo.setWidePopupEnabled(true);
    EXPECT_EQ(combo.view()->textElideMode(), Qt::ElideNone);
    EXPECT_EQ(changed.count(), 2);
    // After switching back and forth the list must still show the combo box's own model, or the
    // popup would lose its items.
    EXPECT_EQ(combo.view()->model(), combo.model());

    QSignalSpy wheel(&combo, &MComboBox::mouseWheelEnabledChanged);
    QSignalSpy eliding(&combo, &MComboBox::elidingChanged);
    // Both settings start as true, so these two calls are silent and only the two that follow
    // emit, once each.
    combo.setMouseWheelEnabled(true);
    combo.setEliding(true);
    combo.setMouseWheelEnabled(false);
    combo.setEliding(false);
    EXPECT_EQ(wheel.count(), 1);
    EXPECT_EQ(eliding.count(), 1);
}
