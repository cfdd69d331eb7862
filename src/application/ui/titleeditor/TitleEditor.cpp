/*
 * Edits one text title in the scene and keeps two pages of controls in step with it. A control's
 * change becomes a text or block format that editAtCursor() applies to the selection or, without
 * one, to the whole title; then updatePanel() shows what the text now has, and sendChanged()
 * reports it if the change is final. While load() or updatePanel() sets things, m_guard is held
 * and editAtCursor() returns at once, so the controls' own signals do not come back as edits.
 * store() reads text, transform and width from the item but the outline from the controls, so
 * these have to be up to date.
 */
#include "TitleEditor.h"

#include "TitleColorPanelForm.h"
#include "TitleTextPanelForm.h"

#include "logic/Overlay/TitleOverlayProvider.h"

#include "Korrin/Util/EditAll.h"
#include "Korrin/Util/StringConversions.h"

#include "KQt/Scene/Decorator/FocusHandler.h"
#include "KQt/Scene/Decorator/ResizeDecorator.h"
#include "KQt/Scene/Decorator/RotateDecorator.h"
#include "KQt/Scene/SceneHelper.h"
#include "KQt/Scene/SceneUtilities.h"
#include "KQt/Scene/TitleItem.h"

#include <QFontDatabase>
#include <QGraphicsScene>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

// Ascending. updatePanel() appends a title's size that is not among these to the box, not to this
// array.
const int TitleEditor::FontSizes[20]
    = { 8, 9, 10, 11, 12, 13, 14, 16, 20, 24, 30, 36, 42, 50, 60, 72, 80, 100, 120, 150 };

namespace {

// The width an outline draws with: none unless it has a style, a width and a visible colour.
int drawnWidth(const QPen& pen)
{
    return pen.style() != Qt::NoPen && pen.width() != 0 && pen.color().alpha() != 0 ? pen.width() : 0;
}

// The family a format names: its own, else the first of its list, else the one the document falls back on.
QString familyOf(const QTextCharFormat& format, const QFont& fallback)
{
    if (!format.fontFamily().isEmpty())
        return format.fontFamily();
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? fallback.family() : families.first();
}

} // namespace

TitleEditor::TitleEditor(QObject* parent)
    : AbstractItemEditor(parent)
    , m_textForm(std::make_unique<Ui_TitleTextPanel>())
    , m_colorForm(std::make_unique<Ui_TitleColorPanel>())
    , m_textPage(new QWidget)
    , m_colorPage(new QWidget)
{
    // The forms have to be set up before the boxes are filled, and the signals are connected last,
    // so that filling the boxes sets off no handler.
    m_textForm->setupUi(m_textPage);
    m_colorForm->setupUi(m_colorPage);
    m_textForm->fontFamily->addItems(QFontDatabase().families(QFontDatabase::Any));
    for (int size : FontSizes)
        m_textForm->fontSize->addItem(QString::number(size));
    // Entry i stands for an outline i pixels wide.
    for (int width = 0; width <= 4; ++width)
        m_colorForm->lineWidth->addItem(QString(), width);
    connectControls();
}

TitleEditor::~TitleEditor()
{
    // Done in this body because virtual calls made from here still reach this class's overrides;
    // from the base destructor they would not.
    edit(nullptr);
    // The pages live on in the title editor's stacks once added there; nobody shows them after this editor.
    delete m_textPage;
    delete m_colorPage;
}

void TitleEditor::connectControls()
{
    Ui_TitleTextPanel& text = *m_textForm;
    Ui_TitleColorPanel& colors = *m_colorForm;
    connect(text.fontFamily, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
        // The list too: a text read from HTML carries one, and it would win over the family alone.
        const QString family = m_textForm->fontFamily->currentText();
        QTextCharFormat format;
        format.setFontFamily(family);
        format.setFontFamilies({ family });
        mergeFormat(format, true);
    });
    connect(text.fontSize, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
        QTextCharFormat format;
        format.setFontPointSize(m_textForm->fontSize->currentText().toInt());
        mergeFormat(format, true);
    });
    // One handler for both picker signals: a colour still being chosen is shown unreported, the
    // final one is reported. The connections capture it by value, since this local is gone when
    // they fire.
    const auto foreground = [this](const QColor& color, bool report) {
        QTextCharFormat format;
        format.setForeground(QBrush(color));
        mergeFormat(format, report);
    };
    connect(colors.fontColorPicker, &Korrin::Gui::AdvancedColorPicker::changedColor, this,
        [foreground](QColor color) { foreground(color, false); });
    connect(colors.fontColorPicker, &Korrin::Gui::AdvancedColorPicker::doneSelectionWithColor, this,
        [foreground](QColor color) { foreground(color, true); });
    connect(text.fontStylePicker, &Korrin::Gui::FontStylePicker::styleChanged, this, [this]() {
        // The item is used here already, before editAtCursor() makes its own check.
        if (!m_titleItem)
            return;
        QTextCharFormat format;
        format.setFont(m_textForm->fontStylePicker->apply(m_titleItem->currentCharFormat().font()));
        mergeFormat(format, true);
    });
    connect(colors.lineWidth, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        QTextCharFormat format;
        // The invalid colour tells outlinePen() to keep the outline's present one. With no entry
        // chosen (index -1) the data is invalid and counts as width 0.
        format.setTextOutline(outlinePen(m_colorForm->lineWidth->itemData(index).toInt(), QColor()));
        mergeFormat(format, true);
    });
    const auto stroke = [this](const QColor& color, bool report) {
        QTextCharFormat format;
        // With width 0 chosen the new colour is stored fully transparent, so no outline appears
        // until a width is picked.
        format.setTextOutline(outlinePen(chosenWidth(), color));
        mergeFormat(format, report);
    };
    connect(colors.strokeColor, &Korrin::Gui::AdvancedColorPicker::changedColor, this,
        [stroke](QColor color) { stroke(color, false); });
    connect(colors.strokeColor, &Korrin::Gui::AdvancedColorPicker::doneSelectionWithColor, this,
        [stroke](QColor color) { stroke(color, true); });
    connect(
        text.textAlignPicker, &Korrin::Gui::TextAlignPicker::alignmentChanged, this, [this](Qt::Alignment alignment) {
            editAtCursor(
                [alignment](QTextCursor& cursor) {
                    QTextBlockFormat format;
                    format.setAlignment(alignment);
                    // Merging changes the alignment alone and keeps the other block settings of
                    // the paragraphs the cursor covers.
                    cursor.mergeBlockFormat(format);
                },
                true);
        });
}

int TitleEditor::chosenWidth() const
{
    // Invalid when no entry is selected, which counts as no outline.
    const QVariant width = m_colorForm->lineWidth->currentData(Qt::UserRole);
    return width.isValid() ? qMax(0, width.toInt()) : 0;
}

// Width 0 is written as alpha 0 with a pen width of 1, since Qt draws a pen of width 0 as a one
// pixel line. The colour itself survives: red at width 0 becomes transparent red, and choosing
// width 2 later brings back opaque red.
QPen TitleEditor::outlinePen(int width, const QColor& color) const
{
    QPen pen = m_titleItem ? m_titleItem->currentCharFormat().textOutline() : QPen();
    QColor penColor = color.isValid() ? color : pen.color();
    penColor.setAlpha(width > 0 ? 255 : 0);
    pen.setColor(penColor);
    pen.setWidth(width > 0 ? width : 1);
    pen.setStyle(Qt::SolidLine);
    return pen;
}

void TitleEditor::editAtCursor(const boost::function<void(QTextCursor&)>& op, bool report)
{
    // The guard is set while the controls are being filled from the text; without this check, that
    // would be taken for an edit by the user.
    if (m_guard.isSet() || !m_titleItem)
        return;
    // A copy of the item's cursor, so it has to be handed back after the edit.
    QTextCursor cursor = m_titleItem->textCursor();
    if (cursor.hasSelection()) {
        Korrin::Util::EditBlock(m_titleItem->document(), cursor, op);
        m_titleItem->setTextCursor(cursor);
    } else {
        // Nothing selected: the whole title. A format kept in the cursor for the text typed next would show in the
        // controls while the title itself kept its old look.
        Korrin::Util::EditAll(m_titleItem->document(), op);
    }
    // The controls show what the text now has.
    updatePanel();
    // Comes after updatePanel(), because store() takes the outline from the controls and a
    // receiver storing the title would otherwise get the old one.
    if (report)
        sendChanged();
}

void TitleEditor::mergeFormat(const QTextCharFormat& format, bool report)
{
    // The format is captured by value. Merging touches only the properties set in it, so a new
    // colour leaves family and size alone.
    editAtCursor([format](QTextCursor& cursor) { cursor.mergeCharFormat(format); }, report);
}

QGraphicsItem* TitleEditor::editorItem()
{
    return m_titleItem;
}

QGraphicsObject* TitleEditor::decorator()
{
    return m_decorator;
}

void TitleEditor::retranslate()
{
    if (m_textPage)
        m_textForm->retranslateUi(m_textPage);
    // Each page is checked by itself: once a page is deleted, its form's pointers dangle.
    if (m_colorPage)
        m_colorForm->retranslateUi(m_colorPage);
}

void TitleEditor::reset()
{
    // With a scene at hand the deletion is left to its helper; otherwise the decorator is deleted
    // directly. Both pointers are cleared at once, so the old item is out of use even if its
    // deletion comes later.
    if (m_decorator && sceneHelper())
        sceneHelper()->deleteItemLater(m_decorator);
    else
        delete m_decorator.data();
    m_decorator = nullptr;
    m_titleItem = nullptr;
}

void TitleEditor::finishInPlaceEdit()
{
    // Only an item that is being typed in is switched, so calling this at any other time changes
    // nothing.
    if (m_titleItem && m_titleItem->isEditable())
        m_titleItem->setEditable(false);
}

void TitleEditor::load(const Overlay::Item& item)
{
    LoadGuard::Scope hold(m_guard);
    // Read before reset() drops the decorator, so that the focus can be given back at the end.
    const bool highlighted = m_decorator && m_decorator->highlighted();
    reset();
    SceneHelper* scene = sceneHelper();
    m_placedIn = sceneSize();

    m_titleItem = TitleOverlayProvider::instance().createEditItem(item, m_placedIn);
    m_titleItem->setAcceptRichText(false);
    auto* resize = new ResizeDecorator(m_titleItem, nullptr, false);
    // Side handles only: they set the width of the text, which store() saves as textWidth.
    resize->setAvailableHandles({ Qt::LeftSection, Qt::RightSection });
    m_decorator = new RotateDecorator(resize, nullptr);

    connect(m_titleItem, &TitleItem::contentEdited, this, &AbstractItemEditor::sendChanged);
    connect(resize, &ResizeDecorator::itemResized, this, &AbstractItemEditor::sendChanged);
    connect(m_decorator, &AbstractDecorator::itemMoved, this, &AbstractItemEditor::sendChanged);
    connect(m_decorator, &RotateDecorator::itemRotated, this, &AbstractItemEditor::sendChanged);
    QObject* styling = scene ? scene->stylingObject() : nullptr;
    resize->stylingObject = styling;
    m_decorator->stylingObject = styling;
    m_titleItem->stylingObject = styling;
    connect(m_titleItem, &TitleItem::currentCharFormatChanged, this, &TitleEditor::updatePanel);

    // Joining the scene may change the format the text reads with (the scene's font); the text keeps its own.
    const QTextCharFormat before = m_titleItem->currentCharFormat();
    if (scene)
        scene->addItem(m_decorator);
    if (m_titleItem->currentCharFormat() != before)
        Korrin::Util::EditAll(
            m_titleItem->document(), [&before](QTextCursor& cursor) { cursor.setCharFormat(before); });

    // Has to come after addItem(): Qt installs a scene event filter only on an item that is
    // already in a scene.
    for (QGraphicsItem* watched : std::initializer_list<QGraphicsItem*> { resize, m_decorator, m_titleItem })
        watched->installSceneEventFilter(new FocusHandler(resize));
    if (highlighted)
        m_decorator->setFocus(Qt::OtherFocusReason);
    updatePanel();
}

void TitleEditor::updatePanel()
{
    if (!m_titleItem)
        return;
    // Setting the controls emits their change signals; with the guard held, the handlers run into
    // the check in editAtCursor() and leave the text alone.
    LoadGuard::Scope hold(m_guard);
    const QTextCharFormat format = m_titleItem->currentCharFormat();
    Ui_TitleTextPanel& text = *m_textForm;
    Ui_TitleColorPanel& colors = *m_colorForm;

    // A family the system lacks is still the title's own (it draws with a substitute): it is shown, as a size
    // missing from the list is.
    const QString family = familyOf(format, m_titleItem->document()->defaultFont());
    // MatchFixedString ignores case, so "arial" finds an entry "Arial" and adds no duplicate.
    int familyIndex = text.fontFamily->findText(family, Qt::MatchFixedString);
    if (familyIndex < 0 && !family.isEmpty()) {
        text.fontFamily->addItem(family);
        familyIndex = text.fontFamily->count() - 1;
    }
    text.fontFamily->setCurrentIndex(familyIndex);
    // This form drops trailing zeros, so that 12.0 reads "12" and matches the entries made from
    // FontSizes, while 10.5 reads "10.5".
    const QString size = QString::number(format.fontPointSize(), 'g', 6);
    int sizeIndex = text.fontSize->findText(size, Qt::MatchFixedString);
    if (sizeIndex < 0) {
        // Appended, not sorted in: the insert policy counts only for what the user types.
        text.fontSize->addItem(size);
        sizeIndex = text.fontSize->count() - 1;
    }
    text.fontSize->setCurrentIndex(sizeIndex);
    colors.fontColorPicker->setColor(format.foreground().color());
    text.fontStylePicker->setFont(format.font());
    const Qt::Alignment alignment = m_titleItem->textCursor().blockFormat().alignment();
    // A block without an alignment of its own counts as left-aligned.
    text.textAlignPicker->setAlignment(alignment ? alignment : Qt::AlignLeft);
    const QPen outline = format.textOutline();
    // The index is the width: a solid opaque pen 2 pixels wide selects entry 2, one that draws
    // nothing selects entry 0.
    colors.lineWidth->setCurrentIndex(drawnWidth(outline));
    colors.strokeColor->setColor(outline.color());
}

Overlay::Item TitleEditor::store()
{
    if (!m_titleItem)
        return Overlay::Item();
    // Starts from the item as loaded, so the fields not set below keep their values.
    Overlay::Item result = item();
    result.text = Korrin::Util::QStringToUtf8(m_titleItem->toHtml());
    // Built for the scene size of its last load: after a change of the frame it still reads as placed then.
    result.transform = toTitleSpace(m_titleItem->sceneTransform(), m_placedIn);
    // The index is -1 when nothing is selected, which is stored as no outline.
    const int width = qMax(0, m_colorForm->lineWidth->currentIndex());
    QColor color = m_colorForm->strokeColor->color();
    // The same encoding as in outlinePen(): no outline is a transparent pen of width 1, so
    // drawnWidth() reads it back as 0 on the next load.
    color.setAlpha(width > 0 ? 255 : 0);
    QPen pen(color);
    pen.setWidth(width > 0 ? width : 1);
    pen.setStyle(Qt::SolidLine);
    result.outline = Types::Pen::fromQPen(pen);
    result.textWidth = m_titleItem->textWidth();
    return result;
}

#include "moc_TitleEditor.cpp"
