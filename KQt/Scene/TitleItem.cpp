#include "KQt/Scene/TitleItem.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

TitleItem::TitleItem(const QSizeF&, QTextDocument* document, QGraphicsItem* parent)
    : QGraphicsTextItem(parent)
    , m_layoutDevice(1, 1, QImage::Format_ARGB32)
{
    // Receivers connect to the format signal by its signature, also across threads.
    qRegisterMetaType<QTextCharFormat>("QTextCharFormat");
    if (document)
        setDocument(document);
    connect(this->document(), &QTextDocument::contentsChanged, this, [this] { m_edited = true; });
    connect(this->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        &TitleItem::geometryChanged);
    m_layoutDevice.setDotsPerMeterX(3780);
    m_layoutDevice.setDotsPerMeterY(3780);
    this->document()->documentLayout()->setPaintDevice(&m_layoutDevice);
    setFlags(ItemIsFocusable | ItemIsMovable | ItemIsSelectable);
    setTextInteractionFlags(Qt::NoTextInteraction);
    clearFocus();
}

bool TitleItem::isEditable() const
{
    return textInteractionFlags() == Qt::TextEditorInteraction;
}

QTextCharFormat TitleItem::currentCharFormat() const
{
    const QTextCursor cursor = textCursor();
    if (cursor.position() != 0)
        return cursor.charFormat();
    // A fresh cursor drops a pending insertion format and any selection.
    QTextCursor start(document());
    start.movePosition(QTextCursor::Start);
    return start.charFormat();
}

void TitleItem::setEditable(bool editable, QPointF pos)
{
    if (!editable) {
        setTextInteractionFlags(Qt::NoTextInteraction);
        dropSelection();
        clearFocus();
        reportEditEnd();
        return;
    }
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setFocus(Qt::MouseFocusReason);
    setSelected(true);
    m_edited = false;
    // Puts the text cursor where the edit was asked for.
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setPos(pos);
    press.setButton(Qt::LeftButton);
    press.setButtons(Qt::LeftButton);
    QGraphicsTextItem::mousePressEvent(&press);
}

void TitleItem::setHighlight(bool value)
{
    m_highlighted = value;
    update();
}

void TitleItem::dropSelection()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    cursor.clearSelection();
    setTextCursor(cursor);
}

void TitleItem::reportEditEnd()
{
    if (!m_edited)
        return;
    m_edited = false;
    emit contentEdited();
}

bool TitleItem::sceneEvent(QEvent* event)
{
    const int type = event->type();
    const bool handled = QGraphicsTextItem::sceneEvent(event);
    checkFormatChanges(type);
    return handled;
}

void TitleItem::checkFormatChanges(int type)
{
    const QTextCharFormat format = currentCharFormat();
    if (format == m_rememberedFormat)
        return;
    if (!document()->toPlainText().isEmpty()) {
        m_rememberedFormat = format;
        emit currentCharFormatChanged(format);
    } else {
        // An emptied title keeps its format: what is typed next takes it.
        QTextCursor cursor = textCursor();
        cursor.setCharFormat(m_rememberedFormat);
        setTextCursor(cursor);
    }
    // Mouse and hover events leave the default font alone; any other event makes it follow the format.
    const bool mouseOrHover = type >= QEvent::GraphicsSceneMouseMove && type <= QEvent::GraphicsSceneHoverLeave
        && type != QEvent::GraphicsSceneContextMenu;
    if (!mouseOrHover && format.font() != document()->defaultFont()) {
        document()->setDefaultFont(format.font());
        relayout();
    }
}

// Lays the text out again from its own HTML. Setting the HTML would put the cursor at the start, so the user's
// cursor and selection are put back: typing goes on where it was.
void TitleItem::relayout()
{
    const QTextCursor before = textCursor();
    setHtml(toHtml());
    const int last = document()->characterCount() - 1;
    QTextCursor cursor(document());
    cursor.setPosition(qBound(0, before.anchor(), last));
    cursor.setPosition(qBound(0, before.position(), last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void TitleItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    setEditable(true, event->pos());
    QGraphicsTextItem::mouseDoubleClickEvent(event);
}

void TitleItem::focusOutEvent(QFocusEvent* event)
{
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Focus that moves on within the picture leaves the text; focus that goes to the controls around the picture
    // keeps the selection, which they then format.
    if (scene() && scene()->hasFocus())
        dropSelection();
    clearFocus();
    reportEditEnd();
    QGraphicsTextItem::focusOutEvent(event);
}

void TitleItem::keyPressEvent(QKeyEvent* event)
{
    if (isEditable() && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        setEditable(false);
    } else if (!m_acceptRichText && isEditable() && event->matches(QKeySequence::Paste))
        pastePlainText(event);
    else
        QGraphicsTextItem::keyPressEvent(event);
}

// Inserts the clipboard's plain text itself: the user's clipboard keeps its rich content.
void TitleItem::pastePlainText(QKeyEvent* event)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool selectionPaste = clipboard->supportsSelection()
        && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_Insert;
    const QMimeData* data = clipboard->mimeData(selectionPaste ? QClipboard::Selection : QClipboard::Clipboard);
    event->accept();
    if (!data || data->text().isEmpty())
        return;

    QTextCursor cursor = textCursor();
    const int selected = cursor.selectionEnd() - cursor.selectionStart();
    const int characters = document()->characterCount();
    cursor.insertText(data->text());
    setTextCursor(cursor);
    if (selected != 0 && selected == characters - 1) {
        // The whole text was replaced: the new text takes the remembered format.
        QTextCursor all(document());
        all.beginEditBlock();
        all.setPosition(0);
        all.setPosition(document()->characterCount() - 1, QTextCursor::KeepAnchor);
        all.setCharFormat(m_rememberedFormat);
        all.endEditBlock();
    }
}

void TitleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    QGraphicsTextItem::paint(painter, option, widget);
    if (!stylingObject)
        return;
    painter->save();
    painter->setPen(stylingObject->property(m_highlighted ? "strokeSelectedPen" : "strokePen").value<QPen>());
    painter->drawRect(boundingRect());
    painter->setPen(stylingObject->property(m_highlighted ? "decoratorSelectedPen" : "decoratorPen").value<QPen>());
    painter->drawRect(boundingRect());
    painter->restore();
}
