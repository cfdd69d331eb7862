#pragma once

#include <QComboBox>

namespace Korrin {
namespace Gui {

// A combo box of line widths: each entry is drawn as a line sample of the width in its item data (Qt::UserRole),
// after its text if it has one; width 0 is drawn as a thin dotted line, meaning no line. It starts empty: the owner
// adds the widths it offers. GUI thread only.
class LineWidthComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit LineWidthComboBox(QWidget* parent = nullptr);

    // Adds the entries 0 to `maximum`, each with its width as item data and no text.
    void addWidths(int maximum);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Gui
} // namespace Korrin
