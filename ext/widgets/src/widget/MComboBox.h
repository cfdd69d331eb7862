#pragma once

#include <QComboBox>

// A combo box for narrow forms: it can shorten its shown text to the available width (the full text becomes the
// tooltip), show a fixed display text instead of the current item, ignore the mouse wheel, open a popup list as
// wide as its longest item, or open a popup widget of the caller's instead of the list.
class MComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(bool mouseWheelEnabled READ mouseWheelEnabled WRITE setMouseWheelEnabled NOTIFY mouseWheelEnabledChanged)
    Q_PROPERTY(bool widePopupEnabled READ widePopupEnabled WRITE setWidePopupEnabled NOTIFY widePopupEnabledChanged)
    Q_PROPERTY(bool eliding READ isEliding WRITE setEliding NOTIFY elidingChanged)
    Q_PROPERTY(QString displayText READ displayText WRITE setDisplayText NOTIFY displayTextChanged)

public:
    explicit MComboBox(QWidget* parent = nullptr);

    bool mouseWheelEnabled() const { return m_mouseWheelEnabled; }
    void setMouseWheelEnabled(bool enabled);
    bool widePopupEnabled() const { return m_widePopupEnabled; }
    void setWidePopupEnabled(bool enabled);
    bool isEliding() const { return m_eliding; }
    void setEliding(bool eliding);
    QString displayText() const { return m_displayText; }
    void setDisplayText(const QString& text);

    // Shown in place of the list; not owned, and must outlive its use. Null restores the list.
    void setCustomPopup(QWidget* popup);

    QSize minimumSizeHint() const override;
    void showPopup() override;
    void hidePopup() override;

signals:
    void mouseWheelEnabledChanged();
    void widePopupEnabledChanged();
    void elidingChanged();
    void displayTextChanged();

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_mouseWheelEnabled = true;
    bool m_widePopupEnabled = true;
    bool m_eliding = true;
    QString m_displayText;
    QWidget* m_customPopup = nullptr;
};
