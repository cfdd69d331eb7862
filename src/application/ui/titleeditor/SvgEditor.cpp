/*
 * Shows one SVG title item in the scene for editing and reads it back as an Overlay::Item. load()
 * builds a fresh graphics item, wraps it in a resize decorator and that in a rotate decorator, and
 * puts the outermost one into the scene. Gestures on the decorators and a finished colour choice
 * end in sendChanged(), while store() collects the present text, transform and outline. store()
 * depends on the scene size that load() kept.
 */
#include "SvgEditor.h"

#include "SvgColorPanelForm.h"

#include "logic/Overlay/TitleOverlayProvider.h"

#include "Korrin/Util/StringConversions.h"

#include "KQt/Scene/Decorator/FocusHandler.h"
#include "KQt/Scene/Decorator/ResizeDecorator.h"
#include "KQt/Scene/Decorator/RotateDecorator.h"
#include "KQt/Scene/SceneHelper.h"
#include "KQt/Scene/SceneUtilities.h"
#include "KQt/Scene/TitleSvgItem.h"

#include <QGraphicsScene>

SvgEditor::SvgEditor(QObject* parent)
    : AbstractItemEditor(parent)
    , m_form(std::make_unique<Ui_SvgColorPanel>())
    , m_colorPage(new QWidget)
{
    m_form->setupUi(m_colorPage);
    // Fires while a colour is still being chosen: the picture follows, but no change is reported
    // until doneSelectionWithColor.
    connect(m_form->colorPicker, &Korrin::Gui::AdvancedColorPicker::changedColor, this,
        [this](QColor color) { changeColor(color, false); });
    connect(m_form->colorPicker, &Korrin::Gui::AdvancedColorPicker::doneSelectionWithColor, this,
        [this](QColor color) { changeColor(color, true); });
}

SvgEditor::~SvgEditor()
{
    // Done in this body because virtual calls made from here still reach this class's overrides;
    // from the base destructor they would not.
    edit(nullptr);
    // A QPointer: if a parent widget has already deleted the page, this is null and the delete
    // does nothing.
    delete m_colorPage;
}

QGraphicsItem* SvgEditor::editorItem()
{
    return m_svgItem;
}

QGraphicsObject* SvgEditor::decorator()
{
    return m_decorator;
}

void SvgEditor::retranslate()
{
    // Once the page is gone, the form's pointers dangle and must not be used.
    if (m_colorPage)
        m_form->retranslateUi(m_colorPage);
}

void SvgEditor::reset()
{
    // With a scene at hand the deletion is left to its helper; otherwise the decorator is deleted
    // directly, which does nothing for null.
    if (m_decorator && sceneHelper())
        sceneHelper()->deleteItemLater(m_decorator);
    else
        delete m_decorator.data();
    // Cleared at once, since a deferred deletion would leave the old decorator visible through
    // this pointer while load() builds the next.
    m_decorator = nullptr;
    m_svgItem = nullptr;
}

void SvgEditor::load(const Overlay::Item& item)
{
    LoadGuard::Scope hold(m_guard);
    // Read before reset() drops the decorator, so that the focus can be given back to the new one
    // below.
    const bool highlighted = m_decorator && m_decorator->highlighted();
    reset();
    SceneHelper* scene = sceneHelper();
    m_placedIn = sceneSize();

    m_svgItem = TitleOverlayProvider::instance().createEditItemSvg(item, m_placedIn, 0);
    m_svgItem->setPaintOnImage(true);
    // Frozen where the title is fully shown, whatever the playback position.
    m_svgItem->setDuration(m_svgItem->documentDuration());
    m_svgItem->setCurrentTime(m_svgItem->documentFullViewTime());
    QObject* styling = scene ? scene->stylingObject() : nullptr;
    m_svgItem->setStylingObject(styling);

    auto* resize = new ResizeDecorator(m_svgItem, nullptr, true);
    resize->setAvailableHandles(
        { Qt::TopLeftSection, Qt::TopRightSection, Qt::BottomRightSection, Qt::BottomLeftSection });
    m_decorator = new RotateDecorator(resize, nullptr);
    resize->stylingObject = styling;
    m_decorator->stylingObject = styling;

    connect(resize, &ResizeDecorator::itemResized, this, &AbstractItemEditor::sendChanged);
    connect(m_decorator, &AbstractDecorator::itemMoved, this, &AbstractItemEditor::sendChanged);
    connect(m_decorator, &RotateDecorator::itemRotated, this, &AbstractItemEditor::sendChanged);
    if (scene)
        scene->addItem(m_decorator);

    // Has to come after addItem(): Qt installs a scene event filter only on an item that is
    // already in a scene. Each watched item gets a handler of its own, all for the same resize
    // decorator.
    for (QGraphicsItem* watched : std::initializer_list<QGraphicsItem*> { resize, m_decorator, m_svgItem })
        watched->installSceneEventFilter(new FocusHandler(resize));
    if (highlighted)
        m_decorator->setFocus(Qt::OtherFocusReason);
    updatePanel();
}

void SvgEditor::updatePanel()
{
    if (!m_svgItem)
        return;
    // load() calls this with the guard already held, so two scopes on one guard overlap here.
    LoadGuard::Scope hold(m_guard);
    m_form->colorPicker->setColor(m_svgItem->lineParams().color());
}

void SvgEditor::changeColor(const QColor& color, bool report)
{
    if (!m_svgItem)
        return;
    // Changes a copy of the present pen, so its width and style stay as they are.
    QPen pen = m_svgItem->lineParams();
    pen.setColor(color);
    m_svgItem->setLineParams(pen);
    m_svgItem->update();
    if (report)
        sendChanged();
}

Overlay::Item SvgEditor::store()
{
    if (!m_svgItem)
        return Overlay::Item();
    // Starts from the item as loaded, so the fields not set below keep their values.
    Overlay::Item result = item();
    result.text = Korrin::Util::QStringToUtf8(m_svgItem->toSvgText());
    // Built for the scene size of its last load: after a change of the frame it still reads as placed then.
    result.transform = toTitleSpace(m_svgItem->sceneTransform(), m_placedIn);
    QPen pen = m_svgItem->lineParams();
    pen.setColor(m_form->colorPicker->color());
    result.outline = Types::Pen::fromQPen(pen);
    return result;
}

#include "moc_SvgEditor.cpp"
