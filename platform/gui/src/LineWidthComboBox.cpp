/*
 * Shows line widths as drawn samples in a combo box. addWidths() stores each width as the entry's
 * user data; the delegate reads it for the popup list and paintEvent() for the closed box, and
 * both hand it to drawSample(), so the list and the field look alike.
 */
#include "Korrin/Gui/LineWidthComboBox.h"

#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace Korrin {
namespace Gui {

namespace {

// A horizontal line of `width` pixels across `area`, after the entry's text when it has one.
void drawSample(QPainter* painter, const QRect& area, int width, const QString& text, const QColor& color)
{
    QRect line = area.adjusted(4, 0, -4, 0);
    if (!text.isEmpty()) {
        painter->setPen(color);
        painter->drawText(line, Qt::AlignVCenter | Qt::AlignLeft, text);
        // The line starts 6 pixels after the text, measured in the painter's current font.
        line.setLeft(line.left() + painter->fontMetrics().horizontalAdvance(text) + 6);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const int y = line.center().y();
    // Width 0 has no thickness to show, so a dotted line of one pixel stands for it.
    if (width <= 0) {
        painter->setPen(QPen(color, 1, Qt::DotLine));
        painter->drawLine(line.left(), y, line.right(), y);
    } else {
        // A filled rectangle gives exactly `width` rows around y: with y = 10, width 3 covers rows
        // 9 to 11 and width 4 covers rows 8 to 11.
        painter->fillRect(QRect(line.left(), y - width / 2, line.width(), width), color);
    }
    painter->restore();
}

class LineWidthDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        // The base class fills its option again from the index it gets. The invalid index has no
        // data, so the text stays cleared and only the item's background is drawn.
        QStyledItemDelegate::paint(painter, background, QModelIndex());
        const bool selected = option.state & QStyle::State_Selected;
        const QColor color = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        drawSample(painter, option.rect, index.data(Qt::UserRole).toInt(), index.data().toString(), color);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Entries without text would otherwise leave little room for the sample.
        return QSize(qMax(size.width(), 60), qMax(size.height(), 18));
    }
};

} // namespace

LineWidthComboBox::LineWidthComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setItemDelegate(new LineWidthDelegate(this));
    setMinimumWidth(60);
}

// A maximum of 3 appends the four entries 0, 1, 2 and 3; a negative one appends nothing. Existing
// entries stay, so a second call adds to them.
void LineWidthComboBox::addWidths(int maximum)
{
    for (int width = 0; width <= maximum; ++width)
        addItem(QString(), width);
}

void LineWidthComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Without a current entry just the empty frame is drawn.
    if (currentIndex() < 0)
        return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    drawSample(&painter, field, currentData(Qt::UserRole).toInt(), currentText(), palette().color(QPalette::Text));
}

} // namespace Gui
} // namespace Korrin

#include "Korrin/Gui/moc_LineWidthComboBox.cpp"
