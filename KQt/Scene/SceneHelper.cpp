/*
 * Keeps a set of the items added through it beside the scene's own list and hands them the current
 * view scale. State is updated before the matching signal goes out, so a receiver that asks the
 * helper sees the new state. Removal, clearing and deferred deletion touch tracked items only;
 * items put straight into the scene stay there.
 */
#include "KQt/Scene/SceneHelper.h"

#include <QGraphicsObject>
#include <QGraphicsScene>

SceneHelper::SceneHelper(QGraphicsScene* scene, QObject* parent)
    : QObject(parent)
    , m_scene(scene)
{
    m_scene->setParent(this);
    // Lets receivers connect to the time signal by its signature, also across threads.
    qRegisterMetaType<SceneHelper::Time>("SceneHelper::Time");
}

void SceneHelper::setItemViewScale(QGraphicsItem* item, qreal scale)
{
    // An item takes part by declaring the slot; null, plain items and objects without it are
    // skipped.
    QGraphicsObject* object = item ? item->toGraphicsObject() : nullptr;
    if (!object || object->metaObject()->indexOfSlot("setViewScale(qreal)") < 0)
        return;
    QMetaObject::invokeMethod(object, "setViewScale", Qt::AutoConnection, Q_ARG(qreal, scale));
}

void SceneHelper::addItem(QGraphicsItem* item)
{
    m_scene->addItem(item);
    m_items.insert(item);
    setItemViewScale(item, m_viewScale);
    emit itemAdded(item);
}

void SceneHelper::removeItem(QGraphicsItem* item)
{
    if (!m_items.contains(item))
        return;
    m_scene->removeItem(item);
    m_items.remove(item);
    emit itemRemoved(item);
}

void SceneHelper::clear()
{
    // The loop runs over a copy, so an item that calls back into the helper while being removed
    // cannot disturb it.
    const QSet<QGraphicsItem*> items = m_items;
    for (QGraphicsItem* item : items)
        m_scene->removeItem(item);
    m_items.clear();
    emit sceneCleared();
}

void SceneHelper::deleteItemLater(QGraphicsObject* object)
{
    QGraphicsItem* item = object;
    if (!m_items.contains(item))
        return;
    // The object stays in the scene, hidden, until the event loop deletes it, so receivers of
    // itemRemoved still get a live item.
    m_items.remove(item);
    item->setVisible(false);
    emit itemRemoved(item);
    object->deleteLater();
}

void SceneHelper::setSceneTime(SceneHelper::Time t)
{
    const Time old = m_time;
    m_time = t;
    // Time 0 is announced every time: it is how a fresh edit session starts.
    if (t == 0 || t != old)
        emit sceneTimeChanged(t);
}

void SceneHelper::setSceneBackground(QPixmap px)
{
    m_background = px;
    emit sceneBackgroundChanged(m_background);
}

void SceneHelper::setViewScale(qreal s)
{
    m_viewScale = s;
    const QSet<QGraphicsItem*> items = m_items;
    for (QGraphicsItem* item : items)
        setItemViewScale(item, s);
}
