#pragma once

#include "AbstractItemEditor.h"

#include <QPen>
#include <QPointer>
#include <QTextCharFormat>

#include <boost/function.hpp>

#include <memory>

#include "KQt/Scene/Decorator/RotateDecorator.h"
#include "KQt/Scene/TitleItem.h"

class Ui_TitleColorPanel;
class Ui_TitleTextPanel;

// The item editor of rich-text title items (type 1): an editable text item in the player's scene, in a resize
// decorator with left and right handles (they change the text width) and a rotate decorator. Its text page sets font
// family, size, alignment and style, its colour page the text colour and the outline; every control acts on the text
// selected in the title item, or on the whole title when nothing is selected, and the pages follow the format at the
// cursor.
class TitleEditor : public AbstractItemEditor
{
    Q_OBJECT
public:
    // The sizes offered, in points; a size the text has beyond these is appended when shown.
    static const int FontSizes[20];

    explicit TitleEditor(QObject* parent = nullptr);
    ~TitleEditor() override;

    QGraphicsItem* editorItem() override;
    QGraphicsObject* decorator() override;
    void retranslate() override;
    void load(const Overlay::Item& item) override;
    Overlay::Item store() override;
    QWidget* textSettingsPage() const override { return m_textPage; }
    QWidget* colorSettingsPage() const override { return m_colorPage; }
    void reset() override;
    void finishInPlaceEdit() override;

    TitleItem* titleItem() const { return m_titleItem; }
    Ui_TitleTextPanel& textPanel() const { return *m_textForm; }
    Ui_TitleColorPanel& colorPanel() const { return *m_colorForm; }

public slots:
    void updatePanel();

private:
    void connectControls();
    // Applies `op` as one edit to the selected text, or to the whole title without a selection, unless the guard is
    // held; then shows the result in the pages and reports the change when asked.
    void editAtCursor(const boost::function<void(QTextCursor&)>& op, bool report);
    void mergeFormat(const QTextCharFormat& format, bool report);
    // The outline of width `width` (an entry's item data) in `color`, or in the outline's own colour when invalid.
    QPen outlinePen(int width, const QColor& color) const;
    int chosenWidth() const;

    std::unique_ptr<Ui_TitleTextPanel> m_textForm;
    std::unique_ptr<Ui_TitleColorPanel> m_colorForm;
    QPointer<QWidget> m_textPage;
    QPointer<QWidget> m_colorPage;
    // Guarded: the scene deletes them when it goes first.
    QPointer<TitleItem> m_titleItem;
    QPointer<RotateDecorator> m_decorator;
    QSizeF m_placedIn; // the scene size the item was built for
};
