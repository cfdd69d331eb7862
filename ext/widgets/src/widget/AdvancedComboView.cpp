/*
 * Paints and sizes the item list that drops down from a combo box. The combo box supplies the
 * style, the font and the model column to measure; the view only borrows that pointer and tests it
 * for null before each use. A wide view widens in resizeEvent, and a font or style change leads to
 * a deferred new layout.
 */
#include "widget/AdvancedComboView.h"

#include "widget/MComboBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionMenuItem>
#include <QTimer>

AdvancedComboView::AdvancedComboView(MComboBox* comboBox, bool wide)
    : QListView(nullptr)
    , m_comboBox(comboBox)
    , m_wide(wide)
{
    if (m_wide)
        setTextElideMode(Qt::ElideNone);
}

void AdvancedComboView::paintEvent(QPaintEvent* event)
{
    if (m_comboBox) {
        QStyleOptionComboBox comboOption;
        comboOption.initFrom(m_comboBox);
        comboOption.editable = m_comboBox->isEditable();
        if (m_comboBox->style()->styleHint(QStyle::SH_ComboBox_Popup, &comboOption, m_comboBox)) {
            // Styles that draw the list as a menu expect the menu's empty area behind the items.
            QStyleOptionMenuItem menuOption;
            menuOption.initFrom(this);
            menuOption.palette = palette();
            menuOption.state = QStyle::State_None;
            menuOption.checkType = QStyleOptionMenuItem::NotCheckable;
            menuOption.menuRect = event->rect();
            menuOption.maxIconWidth = 0;
            menuOption.tabWidth = 0;
            // The painter ends with this block, before the base class opens its own on the same
            // viewport; Qt allows one active painter per device.
            QPainter painter(viewport());
            m_comboBox->style()->drawControl(QStyle::CE_MenuEmptyArea, &menuOption, &painter, this);
        }
    }
    QListView::paintEvent(event);
}

void AdvancedComboView::resizeEvent(QResizeEvent* event)
{
    resizeContents(viewport()->width(), contentsSize().height());
    QListView::resizeEvent(event);
    if (m_wide && m_comboBox) {
        int width = sizeHintForColumn(m_comboBox->modelColumn());
        const QScrollBar* scrollBar = verticalScrollBar();
        // A maximum of 0 means that nothing scrolls, so no room is added for the bar. With a
        // widest item of 200 and a bar of 15 the minimum is 215, otherwise 200.
        if (scrollBar && scrollBar->maximum() != 0)
            width += scrollBar->width();
        setMinimumWidth(width);
    }
}

void AdvancedComboView::changeEvent(QEvent* event)
{
    // With this as its context, the timer drops the call if the view is deleted before the event
    // loop gets to it.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Lay the items out again once the new font or style has taken effect.
        QTimer::singleShot(0, this, [this] { setFlow(QListView::TopToBottom); });
    }
    QListView::changeEvent(event);
}

QStyleOptionViewItem AdvancedComboView::viewOptions() const
{
    QStyleOptionViewItem options = QListView::viewOptions();
    options.showDecorationSelected = true;
    if (m_comboBox)
        options.font = m_comboBox->font();
    return options;
}
