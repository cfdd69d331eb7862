/*
 * Drives an MSliderButton with mouse, key and focus events and watches the widgets inside it: a
 * stack of five pictures, a vertical slider from 0 to 100 and the popup frame around the slider. A
 * level arrives through setValue(), the slider or toggle(), and is checked by the slider's value,
 * the picture shown or the signals sent. A click on the picture opens the popup, which is tested
 * both as a child popup of the button and as a parentless window that stays on top.
 */
#include "WidgetTesting.h"

#include "widget/MSliderButton.h"

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The window is rebuilt for each test and owns the line edit and the button. The stack, slider and
// frame pointers are borrowed from inside the button, so the fixture deletes nothing.
class SliderButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The button sits in a window with another focusable control, as in the player's transport bar.
        auto* layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        button = new MSliderButton(&window);
        // The fixed size gives the popup a known width to match, and the window position set below
        // leaves room above the button for the 120-pixel popup.
        button->setFixedSize(32, 24);
        layout->addWidget(other);
        layout->addWidget(button);
        WidgetTesting::showWindow(window, QPoint(200, 300));
        stack = button->findChild<QStackedWidget*>();
        slider = button->findChild<QSlider*>("slider");
        frame = button->findChild<QFrame*>("sliderFrame");
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs with a
        // null pointer.
        ASSERT_TRUE(stack && slider && frame);
    }

    QList<QToolButton*> pictures() const { return stack->findChildren<QToolButton*>(); }

    int checkedPictures() const
    {
        int count = 0;
        for (const QToolButton* picture : pictures())
            count += picture->isChecked();
        return count;
    }

    // The click goes to the current page because the pictures cover the whole button. QTRY_VERIFY
    // processes events until the slider has the focus; if it times out it returns from this helper
    // only, so callers check the frame's visibility themselves.
    void openByClicking()
    {
        QTest::mouseClick(stack->currentWidget(), Qt::LeftButton);
        QTRY_VERIFY(slider->hasFocus());
    }

    QWidget window;
    QLineEdit* other = nullptr;
    MSliderButton* button = nullptr;
    QStackedWidget* stack = nullptr;
    QSlider* slider = nullptr;
    QFrame* frame = nullptr;
};

} // namespace

TEST_F(SliderButtonTest, NewButtonShowsTheTopPictureAndSilence)
{
    // A new button shows page 4 although its value is 0. The picture follows the level once a
    // value is set: setValue(0) selects page 0.
    EXPECT_EQ(stack->currentIndex(), 4);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(slider->minimum(), 0);
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->orientation(), Qt::Vertical);
    EXPECT_EQ(stack->property("styleTag").toString(), "MSliderButtonMain");
    ASSERT_EQ(pictures().size(), 5);
    for (int page = 0; page < 5; ++page) {
        auto* picture = qobject_cast<QToolButton*>(stack->widget(page));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->property("styleTag").toString(), QString("MSliderButton%1").arg(page));
        EXPECT_EQ(picture->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(picture->isCheckable());
    }
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(stack->geometry(), button->rect()) << "the pictures fill the button";
}

TEST_F(SliderButtonTest, LevelsPickTheirPictureAndAreAlwaysAnnounced)
{
    struct Case
    {
        int value, shown, page;
    };
    QSignalSpy values(button, &MSliderButton::valueChanged);
    // Page 0 is for 0 alone, then 1 to 24 give page 1, 25 to 49 page 2, 50 to 74 page 3 and 75 to
    // 100 page 4. Values outside the range are clamped, so 150 is shown and announced as 100. The
    // final 0 follows -5, which was already clamped to 0, and must still be announced.
    const Case cases[] = { { 0, 0, 0 }, { 1, 1, 1 }, { 24, 24, 1 }, { 25, 25, 2 }, { 49, 49, 2 }, { 50, 50, 3 },
        { 74, 74, 3 }, { 75, 75, 4 }, { 99, 99, 4 }, { 100, 100, 4 }, { 150, 100, 4 }, { -5, 0, 0 }, { 0, 0, 0 } };
    for (const Case& c : cases) {
        values.clear();
        button->setValue(c.value);
        EXPECT_EQ(stack->currentIndex(), c.page) << c.value;
        EXPECT_EQ(slider->value(), c.shown) << c.value;
        ASSERT_EQ(values.count(), 1) << c.value << ": announced once, changed or not";
        EXPECT_EQ(values[0][0].toInt(), c.shown);
    }
}

TEST_F(SliderButtonTest, MovingThePopupSliderChangesTheLevel)
{
    QSignalSpy values(button, &MSliderButton::valueChanged);
    slider->setFocus();
    // Up adds 1, Page Up adds 10 to reach 11, and End jumps to the maximum of 100.
    QTest::keyClick(slider, Qt::Key_Up);
    QTest::keyClick(slider, Qt::Key_PageUp);
    QTest::keyClick(slider, Qt::Key_End);
    ASSERT_EQ(values.count(), 3);
    EXPECT_EQ(values[0][0].toInt(), 1);
    EXPECT_EQ(values[1][0].toInt(), 11);
    EXPECT_EQ(values[2][0].toInt(), 100);
    EXPECT_EQ(stack->currentIndex(), 4);

    values.clear();
    // Holding the slider down imitates a drag starting from 100. The repeated 30 moves nothing and
    // is not announced, so five positions give four signals, unlike setValue(), which announces
    // unchanged values too.
    slider->setSliderDown(true);
    for (int position : { 90, 60, 30, 30, 0 })
        slider->setSliderPosition(position);
    slider->setSliderDown(false);
    ASSERT_EQ(values.count(), 4);
    EXPECT_EQ(values.last()[0].toInt(), 0);
    EXPECT_EQ(stack->currentIndex(), 0);
}

TEST_F(SliderButtonTest, ClickingAPictureOpensThePopupAboveAndClickingElsewhereClosesIt)
{
    openByClicking();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isWindow());
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    // The test platform may shift a window by its simulated frame margins.
    const QPoint margins = window.geometry().topLeft() - window.frameGeometry().topLeft();
    EXPECT_LE((frame->pos() - QPoint(corner.x(), corner.y() - 120)).manhattanLength(), margins.manhattanLength());
    EXPECT_EQ(frame->size(), QSize(button->width(), 120));
    // All five pictures are checked together, so the button keeps its pressed state whichever page
    // is showing.
    EXPECT_EQ(checkedPictures(), 5);
    // The slider stands centred with 5 pixels above and below.
    EXPECT_EQ(slider->geometry().top(), 5);
    // QRect::bottom() is top + height - 1, so a slider from 5 with a height of 110 ends at 114.
    // The centre below may be 1 pixel off through integer division.
    EXPECT_EQ(slider->geometry().bottom(), 120 - 5 - 1);
    EXPECT_NEAR(slider->geometry().center().x(), frame->width() / 2, 1);

    // A press outside the popup closes it.
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(frame->width() + 50, 200));
    // The click is sent to the frame with a point 50 pixels past its right edge, as an open
    // Qt::Popup window receives presses made outside it.
    QTRY_VERIFY(!frame->isVisible());
    EXPECT_EQ(checkedPictures(), 0);
}

TEST_F(SliderButtonTest, OnTopPopupClosesWhenTheFocusMovesAway)
{
    button->setOnTop(true);
    EXPECT_TRUE(button->onTop());
    EXPECT_EQ(frame->parent(), nullptr);
    EXPECT_EQ(frame->windowType(), Qt::Tool);
    EXPECT_TRUE(frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    openByClicking();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(checkedPictures(), 5);

    // A Qt::Tool window does not close on an outside press as a Qt::Popup does, so the focus has
    // to leave the slider to close it.
    window.activateWindow();
    other->setFocus();
    QTRY_VERIFY(!frame->isVisible());
    EXPECT_EQ(checkedPictures(), 0);

    button->setOnTop(false);
    EXPECT_EQ(frame->parent(), button);
    EXPECT_EQ(frame->windowType(), Qt::Popup);
    openByClicking();
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(SliderButtonTest, ShadowIsKeptAsAProperty)
{
    EXPECT_TRUE(button->shadow());
    // If "shadow" were not a declared property, setProperty() would only add a dynamic one and
    // shadow() would stay true.
    button->setProperty("shadow", false);
    EXPECT_FALSE(button->shadow());
}

TEST_F(SliderButtonTest, ToggleOffRemembersTheLevelAndOnBringsItBack)
{
    button->setValue(60);
    QSignalSpy toggled(button, &MSliderButton::toggled);
    button->toggle(false);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(stack->currentIndex(), 0);
    button->toggle(true);
    EXPECT_EQ(slider->value(), 60);
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_FALSE(toggled[0][0].toBool());
    EXPECT_TRUE(toggled[1][0].toBool());

    // The plain toggle starts from "on", so the first one mutes and the second restores the level.
    MSliderButton fresh;
    fresh.setValue(45);
    fresh.toggle();
    EXPECT_EQ(fresh.findChild<QSlider*>("slider")->value(), 0);
    fresh.toggle();
    EXPECT_EQ(fresh.findChild<QSlider*>("slider")->value(), 45);
}

TEST(MSliderButton, OnTopPopupIsDeletedWithTheButton)
{
    auto* button = new MSliderButton;
    button->setOnTop(true);
    // Being on top leaves the frame without a parent, so findChild() cannot reach it and the loop
    // searches the top-level windows by name instead.
    QPointer<QFrame> frame = button->findChild<QFrame*>("sliderFrame");
    EXPECT_FALSE(frame); // no longer a child
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "sliderFrame" && !widget->parent())
            frame = qobject_cast<QFrame*>(widget);
    ASSERT_TRUE(frame);
    // With no parent to delete the frame, the button must do it. QPointer turns null when its
    // object is destroyed, where a raw pointer would dangle.
    delete button;
    EXPECT_FALSE(frame);
}
