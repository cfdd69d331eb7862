#pragma once

#include <QFont>
#include <QFrame>

class QToolButton;

namespace Korrin {
namespace Gui {

// Three toggle buttons for bold, italic and underline. A click by the user reports styleChanged(); showing a font's
// style with setFont reports nothing. GUI thread only.
class FontStylePicker : public QFrame
{
    Q_OBJECT
public:
    explicit FontStylePicker(QWidget* parent = nullptr);

    // The font with the picker's bold, italic and underline; everything else is kept.
    QFont apply(const QFont& font) const;
    void setFont(const QFont& font);

    QToolButton* boldButton() const { return m_bold; }
    QToolButton* italicButton() const { return m_italic; }
    QToolButton* underlineButton() const { return m_underline; }

signals:
    void styleChanged();

private:
    QToolButton* addButton(const QString& text, const QString& toolTip, const char* name);

    QToolButton* m_bold;
    QToolButton* m_italic;
    QToolButton* m_underline;
};

} // namespace Gui
} // namespace Korrin
