#pragma once

#include "LoadGuard.h"

#include "Overlay/Item.h"

#include "KQt/Scene/SceneHelper.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QTransform>

class QGraphicsItem;
class QGraphicsObject;

// The editor of one title item over the player picture: it builds the item's scene items in the player's scene,
// offers the pages of controls for it and turns the edited scene items back into an Overlay::Item in the 1280 x 720
// title space. The title editor creates one per item, gives it the SceneHelper, and listens to `changed` to record
// undo steps. GUI thread only.
class AbstractItemEditor : public QObject
{
    Q_OBJECT
public:
    explicit AbstractItemEditor(QObject* parent = nullptr);

    // Edits `item`, or nothing when it is null: drops the scene items, builds new ones for the item, keeps a copy of
    // it and enables the pages, or disables them without an item.
    void edit(const Overlay::Item* item);

    void setSceneHelper(SceneHelper* scene) { m_scene = scene; }
    SceneHelper* sceneHelper() const { return m_scene; }
    const Overlay::Item& item() const { return m_item; }

    virtual QGraphicsItem* editorItem() = 0;
    // The outermost decorator: the editor's top-level item in the scene.
    virtual QGraphicsObject* decorator() = 0;
    virtual void retranslate() = 0;
    virtual void load(const Overlay::Item& item) = 0;
    virtual Overlay::Item store() = 0;
    virtual QWidget* textSettingsPage() const = 0;
    virtual QWidget* colorSettingsPage() const = 0;
    virtual void reset() = 0;
    // Ends an edit made in place on the item, such as typing into it, so that it is reported as a change now.
    virtual void finishInPlaceEdit() { }

public slots:
    // Reports a change by the user, unless the load guard is held.
    void sendChanged();

signals:
    void changed(AbstractItemEditor* editor);

protected:
    // Item transforms are stored in this frame and placed into a scene of any size by RescaleTransform.
    static const QSizeF TitleSpace;

    // The size of the scene the items go into; the title space without a scene.
    QSizeF sceneSize() const;
    // A scene transform of an item built for a scene of `placedIn`, back in the title space.
    static Types::Transform toTitleSpace(const QTransform& sceneTransform, const QSizeF& placedIn);

    LoadGuard m_guard;

private:
    Overlay::Item m_item;
    QPointer<SceneHelper> m_scene;
};
