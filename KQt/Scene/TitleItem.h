#pragma once

#include "KQt/Scene/KQtSceneExport.h"

#include <QGraphicsTextItem>
#include <QImage>
#include <QTextCharFormat>

class QTextDocument;

Q_DECLARE_METATYPE(QTextCharFormat)

// The rich-text title: a text item of a fixed text width, edited in place over the player picture. Idle until a
// double click or setEditable turns editing on, and again after Escape or the loss of focus; reports the end of an edit
// once, when the text changed; keeps one remembered character format for new and replaced text; and can refuse rich
// text on paste.
class KQTSCENE_EXPORT TitleItem : public QGraphicsTextItem
{
    Q_OBJECT
public:
    // When a document is given, the item shows it and the caller keeps it. The creator sets the text width.
    TitleItem(const QSizeF& size, QTextDocument* document, QGraphicsItem* parent);

    bool isEditable() const;
    void setAcceptRichText(bool accept) { m_acceptRichText = accept; }
    // The format at the text cursor; at the very start, that of the first character.
    QTextCharFormat currentCharFormat() const;

    // Gives the pens of the edit frame by property name; not owned. The title editor assigns it.
    QObject* stylingObject = nullptr;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void setSize(QSizeF size) { setTextWidth(size.width()); }
    void setEditable(bool editable, QPointF pos = QPointF());
    void setHighlight(bool value);

signals:
    void contentEdited();
    void currentCharFormatChanged(QTextCharFormat format);
    void geometryChanged();

protected:
    bool sceneEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private slots:
    void checkFormatChanges(int type);

private:
    void reportEditEnd();
    // Keeps the cursor where it is; a selection would stay highlighted on the picture after the edit.
    void dropSelection();
    void relayout();
    void pastePlainText(QKeyEvent* event);

    bool m_edited = false;
    QTextCharFormat m_rememberedFormat;
    bool m_acceptRichText = true;
    bool m_highlighted = false;
    QImage m_layoutDevice; // text is measured on it, at 96 dots per inch whatever the screen
};
