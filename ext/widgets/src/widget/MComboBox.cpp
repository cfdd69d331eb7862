/*
 * Replaces a combo box's label painting, popup and wheel handling according to a few switches.
 * Painting goes to the base class only when eliding is off and no display text is set; otherwise
 * the frame and the label are drawn here with a substituted text. A custom popup, while set, takes
 * the place of the list in both showPopup and hidePopup.
 */
#include "widget/MComboBox.h"

#include "widget/AdvancedComboView.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

MComboBox::MComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setView(new AdvancedComboView(this, m_widePopupEnabled));
}

void MComboBox::setMouseWheelEnabled(bool enabled)
{
    if (enabled == m_mouseWheelEnabled)
        return;
    m_mouseWheelEnabled = enabled;
    emit mouseWheelEnabledChanged();
}

void MComboBox::setWidePopupEnabled(bool enabled)
{
    if (enabled == m_widePopupEnabled)
        return;
    m_widePopupEnabled = enabled;
    // The view takes its wide flag at construction, so changing the flag needs a new view.
    // Pointers to the former view are invalid afterwards.
    setView(new AdvancedComboView(this, enabled)); // the combo box deletes the old view
    emit widePopupEnabledChanged();
}

void MComboBox::setEliding(bool eliding)
{
    if (eliding == m_eliding)
        return;
    m_eliding = eliding;
    emit elidingChanged();
}

void MComboBox::setDisplayText(const QString& text)
{
    if (text == m_displayText)
        return;
    m_displayText = text;
    update();
    emit displayTextChanged();
}

void MComboBox::setCustomPopup(QWidget* popup)
{
    m_customPopup = popup;
}

QSize MComboBox::minimumSizeHint() const
{
    QSize hint = QComboBox::minimumSizeHint();
    if (m_displayText.isEmpty())
        return hint;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // What the style puts around the edit field is the frame's extent minus the field's. With a
    // frame of 100, a field of 76 and a text of 80 pixels, the hint is 80 + 10 + (99 - 75) = 114.
    const QRect frame = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxFrame, this);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Room for the whole display text next to the arrow.
    hint.setWidth(fontMetrics().horizontalAdvance(m_displayText) + 10 + (frame.right() - frame.left())
        - (field.right() - field.left()));
    return hint;
}

void MComboBox::showPopup()
{
    if (!m_customPopup) {
        QComboBox::showPopup();
        return;
    }
    // Shown before it is measured, because a widget that has never been shown may not have its
    // final height yet.
    m_customPopup->show();
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    // The popup goes above the box if its top stays below screen coordinate 0, else underneath.
    // For a popup 200 high, a box at y 500 gives 300; a box at y 150 would give -50, so the popup
    // starts at the box's lower edge.
    const int above = corner.y() - m_customPopup->height();
    m_customPopup->move(corner.x(), above > 0 ? above : corner.y() + height());
}

void MComboBox::hidePopup()
{
    if (m_customPopup)
        m_customPopup->hide();
    else
        QComboBox::hidePopup();
}

void MComboBox::wheelEvent(QWheelEvent* event)
{
    if (!m_mouseWheelEnabled) {
        event->ignore(); // the parent scrolls instead
        return;
    }
    QComboBox::wheelEvent(event);
}

void MComboBox::paintEvent(QPaintEvent* event)
{
    if (!m_eliding && m_displayText.isEmpty()) {
        QComboBox::paintEvent(event);
        return;
    }
    event->accept();
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);

    if (!m_displayText.isEmpty()) {
        option.currentText = m_displayText; // never shortened
    } else {
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        const QString text = currentText();
        const QString shown = fontMetrics().elidedText(text, Qt::ElideRight, field.width());
        // The empty string clears a tooltip left from a time when the text did not fit.
        setToolTip(shown != text ? text : QString());
        option.currentText = shown;
    }
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
