#pragma once

#include <QFrame>

class QButtonGroup;
class QToolButton;

namespace Korrin {
namespace Gui {

// Four exclusive buttons for left, centred, right and justified text. A click by the user reports the chosen
// alignment; setAlignment shows one without reporting it. Only the horizontal part of an alignment counts, and one
// without a horizontal part shows as left. GUI thread only.
class TextAlignPicker : public QFrame
{
    Q_OBJECT
public:
    explicit TextAlignPicker(QWidget* parent = nullptr);

    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);
    QToolButton* button(Qt::Alignment alignment) const;

signals:
    void alignmentChanged(Qt::Alignment alignment);

private:
    QButtonGroup* m_group;
};

} // namespace Gui
} // namespace Korrin
