#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <QColorDialog>

namespace Korrin {
namespace Gui {

// A colour swatch that opens Qt's own (non-native) colour dialog on a click. While the dialog is open every colour the
// user passes over is reported by changedColor, so the picture can follow live; accepting reports the final colour by
// doneSelectionWithColor, and cancelling goes back to the colour held before, reported by changedColor. The dynamic
// property "text" is a label drawn next to the swatch (empty or unset: none); "opacityAdjustmentAvailable" set to
// false hides the alpha channel in the dialog. GUI thread only.
class AdvancedColorPicker : public QWidget
{
    Q_OBJECT
public:
    explicit AdvancedColorPicker(QWidget* parent = nullptr);
    ~AdvancedColorPicker() override;

    QColor color() const { return m_color; }
    // The dialog while it is open, else null.
    QColorDialog* dialog() const { return m_dialog; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Shows a colour without reporting it.
    void setColor(const QColor& color);
    // Opens the dialog on the current colour; does nothing while it is open.
    void openDialog();

signals:
    void changedColor(QColor color);
    void doneSelectionWithColor(QColor color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dialogColorChanged(const QColor& color);
    void dialogFinished(int result);
    QString label() const;

    QColor m_color = Qt::black;
    QColor m_colorBeforeDialog;
    QPointer<QColorDialog> m_dialog;
};

} // namespace Gui
} // namespace Korrin
