#pragma once

#include <QWidget>

class QFrame;
class QSlider;
class QStackedWidget;
class QToolButton;

// Shows a level from 0 to 100 as one of five pictures and, when clicked, pops up a vertical slider above itself to
// change it. The pictures are tool buttons tagged "MSliderButton0" ... "MSliderButton4" for the style sheet.
class MSliderButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool onTop READ onTop WRITE setOnTop)
    Q_PROPERTY(bool shadow READ shadow WRITE setShadow)

public:
    explicit MSliderButton(QWidget* parent = nullptr);
    ~MSliderButton() override;

    // The pop-up as a window of its own that stays above the main window, rather than a popup.
    bool onTop() const { return m_onTop; }
    void setOnTop(bool on);
    // A window shadow exists only where the platform draws one; elsewhere the value is only kept.
    bool shadow() const { return m_shadow; }
    void setShadow(bool on);

    void setButtonState(bool checked);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // Clamps to 0 ... 100, shows the matching picture and announces the level, changed or not.
    void setValue(int value);
    // Off remembers the level and goes to 0; on brings the remembered level back.
    void toggle();
    void toggle(bool on);

signals:
    void valueChanged(int value);
    void toggled(bool on);

protected slots:
    void showSlider();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int PictureCount = 5;
    static constexpr int PopupHeight = 120;

    QToolButton* m_pictures[PictureCount];
    QSlider* m_slider;
    QFrame* m_frame;
    QStackedWidget* m_stack;
    int m_rememberedValue = 0;
    bool m_on = true;
    bool m_onTop = false;
    bool m_shadow = true;
};
