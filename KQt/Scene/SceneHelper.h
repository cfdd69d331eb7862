#pragma once

#include "KQt/Scene/KQtSceneExport.h"

#include <QObject>
#include <QPixmap>
#include <QSet>

class QGraphicsItem;
class QGraphicsObject;
class QGraphicsScene;

// Owns the graphics scene laid over the player picture. Tracks the edit items added through it (without owning
// them), and carries the scene time, the background picture, the styling object and the view scale, which it pushes
// into its items by the slot "setViewScale(qreal)". GUI thread only.
class KQTSCENE_EXPORT SceneHelper : public QObject
{
    Q_OBJECT
public:
    typedef qint64 Time;

    // The scene must not be null; it becomes the wrapper's child.
    SceneHelper(QGraphicsScene* scene, QObject* parent);

    QGraphicsScene* scene() const { return m_scene; }
    bool hasItems() const { return !m_items.isEmpty(); }
    Time sceneTime() const { return m_time; }
    QPixmap sceneBackground() const { return m_background; }
    void setItemViewScale(QGraphicsItem* item, qreal scale);

public slots:
    void addItem(QGraphicsItem* item);
    void removeItem(QGraphicsItem* item);
    void clear();
    void deleteItemLater(QGraphicsObject* item);
    void setSceneTime(SceneHelper::Time t);
    void setSceneBackground(QPixmap px);
    void setViewScale(qreal s);
    void setStylingObject(QObject* o) { m_stylingObject = o; }
    QObject* stylingObject() { return m_stylingObject; }

signals:
    void itemAdded(QGraphicsItem* item);
    void itemRemoved(QGraphicsItem* item);
    void sceneCleared();
    void sceneTimeChanged(SceneHelper::Time t);
    void sceneBackgroundChanged(QPixmap px);

private:
    Time m_time = 0;
    qreal m_viewScale = 1.0;
    QGraphicsScene* m_scene;
    QSet<QGraphicsItem*> m_items;
    QObject* m_stylingObject = nullptr;
    QPixmap m_background;
};
