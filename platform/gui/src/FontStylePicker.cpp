/*
 * Offers bold, italic and underline as three checkable buttons whose checked states hold the
 * chosen style. setFont() loads the states from a font, a click emits styleChanged, and apply()
 * writes the states onto a copy of whatever font the caller passes.
 */
#include "Korrin/Gui/FontStylePicker.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace Korrin {
namespace Gui {

FontStylePicker::FontStylePicker(QWidget* parent)
    : QFrame(parent)
{
    // addButton() reaches this layout through layout(), so it must be installed before the first
    // button is made.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_bold = addButton(tr("B"), tr("Bold"), "boldButton");
    m_italic = addButton(tr("I"), tr("Italic"), "italicButton");
    m_underline = addButton(tr("U"), tr("Underline"), "underlineButton");
    // Each letter is drawn in its own style. font() gives read-only access, so the change goes
    // through a copy.
    QFont font = m_bold->font();
    font.setBold(true);
    m_bold->setFont(font);
    font = m_italic->font();
    font.setItalic(true);
    m_italic->setFont(font);
    font = m_underline->font();
    font.setUnderline(true);
    m_underline->setFont(font);
}

QToolButton* FontStylePicker::addButton(const QString& text, const QString& toolTip, const char* name)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(toolTip);
    button->setCheckable(true);
    button->setAutoRaise(true);
    layout()->addWidget(button);
    // Only the user's clicks report; setFont changes the checked states silently.
    connect(button, &QToolButton::clicked, this, &FontStylePicker::styleChanged);
    return button;
}

// Replaces just these three attributes; family and size come from the argument.
QFont FontStylePicker::apply(const QFont& font) const
{
    QFont result = font;
    result.setBold(m_bold->isChecked());
    result.setItalic(m_italic->isChecked());
    result.setUnderline(m_underline->isChecked());
    return result;
}

void FontStylePicker::setFont(const QFont& font)
{
    m_bold->setChecked(font.bold());
    m_italic->setChecked(font.italic());
    m_underline->setChecked(font.underline());
}

} // namespace Gui
} // namespace Korrin

#include "Korrin/Gui/moc_FontStylePicker.cpp"
