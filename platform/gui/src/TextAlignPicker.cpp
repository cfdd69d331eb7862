/*
 * Offers the horizontal alignments as a row of buttons of which one is checked. Each button's id
 * in the group is its Qt::Alignment value, so the group itself holds the selection and no separate
 * mapping is needed. horizontal() reduces any alignment to one of the four values in the table,
 * which is how setAlignment() and button() find their button.
 */
#include "Korrin/Gui/TextAlignPicker.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace Korrin {
namespace Gui {

namespace {

struct Choice
{
    Qt::Alignment alignment;
    const char* text;
    const char* toolTip;
    const char* name;
};

// Needs an entry for each value horizontal() can return: setAlignment() uses the button it looks
// up without a null check. The texts are only marked for translation here; the constructor
// translates them.
const Choice choices[] = {
    { Qt::AlignLeft, QT_TRANSLATE_NOOP("Korrin::Gui::TextAlignPicker", "Left"),
        QT_TRANSLATE_NOOP("Korrin::Gui::TextAlignPicker", "Align left"), "alignLeftButton" },
    { Qt::AlignHCenter, QT_TRANSLATE_NOOP("Korrin::Gui::TextAlignPicker", "Center"),
        QT_TRANSLATE_NOOP("Korrin::Gui::TextAlignPicker", "Center"), "alignCenterButton" },
    { Qt::AlignRight, QT_TRANSLATE_NOOP("Korrin::Gui::TextAlignPicker", "Right"),
        QT_TRANSLATE_NOOP("Korrin::Gui::TextAlignPicker", "Align right"), "alignRightButton" },
    { Qt::AlignJustify, QT_TRANSLATE_NOOP("Korrin::Gui::TextAlignPicker", "Justify"),
        QT_TRANSLATE_NOOP("Korrin::Gui::TextAlignPicker", "Justify"), "alignJustifyButton" },
};

// Vertical flags are masked off, so AlignRight | AlignVCenter gives AlignRight. Without a
// horizontal flag the result is AlignLeft, and with several the first test that matches wins,
// justify before center before right.
Qt::Alignment horizontal(Qt::Alignment alignment)
{
    const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
    // AlignLeading and AlignAbsolute read as left in a left-to-right text.
    if (h & Qt::AlignJustify)
        return Qt::AlignJustify;
    if (h & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    if (h & (Qt::AlignRight | Qt::AlignTrailing))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

} // namespace

TextAlignPicker::TextAlignPicker(QWidget* parent)
    : QFrame(parent)
    , m_group(new QButtonGroup(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_group->setExclusive(true);
    for (const Choice& choice : choices) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(choice.name));
        button->setText(tr(choice.text));
        button->setToolTip(tr(choice.toolTip));
        button->setCheckable(true);
        button->setAutoRaise(true);
        layout->addWidget(button);
        m_group->addButton(button, int(choice.alignment));
    }
    // An exclusive group does not let the user uncheck its checked button, so from here on
    // checkedId() names a button and alignment() does not see the -1 for none.
    m_group->button(int(Qt::AlignLeft))->setChecked(true);
    // A click reports; a programmatic check does not.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { emit alignmentChanged(Qt::Alignment(id)); });
}

Qt::Alignment TextAlignPicker::alignment() const
{
    return Qt::Alignment(m_group->checkedId());
}

void TextAlignPicker::setAlignment(Qt::Alignment alignment)
{
    m_group->button(int(horizontal(alignment)))->setChecked(true);
}

QToolButton* TextAlignPicker::button(Qt::Alignment alignment) const
{
    // The cast holds because the constructor puts nothing but QToolButtons into the group.
    return static_cast<QToolButton*>(m_group->button(int(horizontal(alignment))));
}

} // namespace Gui
} // namespace Korrin

#include "Korrin/Gui/moc_TextAlignPicker.cpp"
