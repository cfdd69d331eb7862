/*
 * Draws the swatch and runs its colour dialog. A click or key calls openDialog, which remembers
 * the current colour and returns at once; from then on the dialog's signals drive
 * dialogColorChanged and finally dialogFinished. m_dialog is non-null only while a dialog is open
 * and so guards against a second one.
 */
#include "Korrin/Gui/AdvancedColorPicker.h"

#include <QColorDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace Korrin {
namespace Gui {

namespace {
const int swatchSide = 16;
const int gap = 4;
} // namespace

AdvancedColorPicker::AdvancedColorPicker(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// The dialog is a child and is destroyed later, by the base class; cutting its signals first keeps
// them from reaching a half-destroyed picker.
AdvancedColorPicker::~AdvancedColorPicker()
{
    if (m_dialog)
        m_dialog->disconnect(this);
}

QString AdvancedColorPicker::label() const
{
    return property("text").toString();
}

QSize AdvancedColorPicker::sizeHint() const
{
    // With a 30 pixel label the width is 16 + 4 + 4 + 30 = 54.
    const QString text = label();
    const int textWidth = text.isEmpty() ? 0 : gap + fontMetrics().horizontalAdvance(text);
    return QSize(swatchSide + 4 + textWidth, qMax(swatchSide + 4, fontMetrics().height()));
}

QSize AdvancedColorPicker::minimumSizeHint() const
{
    return QSize(swatchSide + 4, swatchSide + 4);
}

void AdvancedColorPicker::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void AdvancedColorPicker::openDialog()
{
    if (m_dialog)
        return;
    m_colorBeforeDialog = m_color;
    auto* dialog = new QColorDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QColorDialog::DontUseNativeDialog, true);
    // An unset property counts as true, so the alpha channel is shown unless it is switched off.
    const QVariant opacity = property("opacityAdjustmentAvailable");
    dialog->setOption(QColorDialog::ShowAlphaChannel, !opacity.isValid() || opacity.toBool());
    // Set before the signals are connected, so the starting colour is not reported as a change.
    dialog->setCurrentColor(m_color);
    connect(dialog, &QColorDialog::currentColorChanged, this, &AdvancedColorPicker::dialogColorChanged);
    connect(dialog, &QDialog::finished, this, &AdvancedColorPicker::dialogFinished);
    m_dialog = dialog;
    dialog->open();
}

void AdvancedColorPicker::dialogColorChanged(const QColor& color)
{
    if (!color.isValid() || color == m_color)
        return;
    m_color = color;
    update();
    emit changedColor(color);
}

void AdvancedColorPicker::dialogFinished(int result)
{
    QColorDialog* dialog = m_dialog;
    // Cleared before anything is reported, so a slot that reacts to the signals sees no open
    // dialog and may open a new one.
    m_dialog = nullptr;
    if (result == QDialog::Accepted && dialog) {
        // Reports the final colour by changedColor only if it differs from the one held, so
        // doneSelectionWithColor comes last.
        dialogColorChanged(dialog->currentColor());
        emit doneSelectionWithColor(m_color);
        return;
    }
    // Cancelled: whoever followed the live colour goes back to the one held before.
    if (m_color != m_colorBeforeDialog) {
        m_color = m_colorBeforeDialog;
        update();
        emit changedColor(m_color);
    }
}

void AdvancedColorPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const QRect swatch(2, (height() - swatchSide) / 2, swatchSide, swatchSide);
    // A checkerboard under the colour shows its transparency.
    const int half = swatchSide / 2;
    painter.fillRect(swatch, Qt::white);
    // Two grey quarters on white make the checkerboard; a colour with alpha then blends over it.
    painter.fillRect(QRect(swatch.topLeft(), QSize(half, half)), Qt::lightGray);
    painter.fillRect(QRect(swatch.topLeft() + QPoint(half, half), QSize(half, half)), Qt::lightGray);
    painter.fillRect(swatch, m_color);
    painter.setPen(option.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // drawRect with a one pixel pen reaches one pixel past the rectangle's width and height, hence
    // the -1.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    const QString text = label();
    if (!text.isEmpty()) {
        const QRect textRect(swatch.right() + gap, 0, width() - swatch.right() - gap, height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    if (hasFocus()) {
        painter.setPen(QPen(option.palette.highlight().color(), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void AdvancedColorPicker::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the widget abandons the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()) && isEnabled())
        openDialog();
    QWidget::mouseReleaseEvent(event);
}

void AdvancedColorPicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        openDialog();
        // Not passed to the base class, which would ignore the key and let it reach the parent,
        // where Return might press a default button.
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace Gui
} // namespace Korrin

#include "Korrin/Gui/moc_AdvancedColorPicker.cpp"
