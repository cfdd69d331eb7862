/*
 * Holds the steps that the title item editors share: replacing the edited item, reporting changes
 * and bringing transforms back into title space.
 */
#include "AbstractItemEditor.h"

#include "KQt/Scene/SceneUtilities.h"

#include <QGraphicsScene>
#include <QWidget>

const QSizeF AbstractItemEditor::TitleSpace(1280, 720);

AbstractItemEditor::AbstractItemEditor(QObject* parent)
    : QObject(parent)
{ }

void AbstractItemEditor::edit(const Overlay::Item* item)
{
    // The old scene items go before load() builds new ones. m_item is set afterwards, so during
    // load() item() still returns the previous item.
    reset();
    if (item)
        load(*item);
    m_item = item ? *item : Overlay::Item();
    for (QWidget* page : { textSettingsPage(), colorSettingsPage() }) {
        if (page)
            page->setEnabled(item != nullptr);
    }
}

void AbstractItemEditor::sendChanged()
{
    if (!m_guard.isSet())
        emit changed(this);
}

QSizeF AbstractItemEditor::sceneSize() const
{
    return m_scene ? m_scene->scene()->sceneRect().size() : TitleSpace;
}

Types::Transform AbstractItemEditor::toTitleSpace(const QTransform& sceneTransform, const QSizeF& placedIn)
{
    return Types::Transform::fromQTransform(sceneTransform * RescaleTransform(TitleSpace, placedIn).inverted());
}

#include "moc_AbstractItemEditor.cpp"
