// A collection scene or panel over the real collection controllers, with the catalogues' side of the registration
// messages, a stand-in owner of the preview record (as the preview controller owns it), a grid style set on the view
// as the style sheet would, and a shown window to click and drag in.
#pragma once

#include "CollectionView.h"
#include "TitleScene.h"
#include "TransitionScene.h"

#include "logic/EditorCollection/Controller.h"

#include "Connection/Synchronizer.h"
#include "EditorCollection/Requests.h"
#include "Message/Publisher.h"
#include "Overlay/Preset.h"
#include "Preview/View.h"
#include "Transition/Object.h"
#include "Types/Image.h"

#include <QApplication>
#include <QChildEvent>
#include <QDrag>
#include <QMimeData>
#include <QTest>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace CollectionTest {

// The registrators' side: categories first, then one request per item.
template <class T>
class Catalogue : public Message::Publisher<EditorCollection::RegisterItemRequest<T>,
                      EditorCollection::RegisterCategoriesRequest<T>>
{
public:
    Catalogue()
        : Message::Details::Agent("Catalogue")
    { }
    void categories(std::deque<std::string> keys)
    {
        this->publish(EditorCollection::RegisterCategoriesRequest<T>(std::move(keys)));
    }
    void item(const T* item, const Types::Image* thumbnail, std::deque<std::string> keys)
    {
        this->publish(EditorCollection::RegisterItemRequest<T>(item, thumbnail, std::move(keys)));
    }
};

// Owns a preview record as the preview controller does, and notes every target it is given.
template <class T> class PreviewOwner : public Preview::View<T>
{
public:
    PreviewOwner()
        : Message::Details::Agent("PreviewOwner")
    {
        this->doAdd(&record, true);
    }
    ~PreviewOwner() override { this->doRemove(&record); }

    Preview::Object<T> record;
    std::vector<const T*> targets;

protected:
    void targetChanged(const Preview::Object<T>*, const T*) override { targets.push_back(record.target); }
};

struct GridStyle
{
    int previewWidth = 100;
    int previewHeight = 60;
    int textStrings = 2;
    int textSpacing = 4;
    int verticalSpacing = 8;
    int horisontalSpacing = 10;
    int contentBorder = 10;
};

inline void applyStyle(CollectionView& view, const GridStyle& style = {})
{
    view.setPreviewWidth(style.previewWidth);
    view.setPreviewHeight(style.previewHeight);
    view.setTextStrings(style.textStrings);
    view.setTextSpacing(style.textSpacing);
    view.setVerticalSpacing(style.verticalSpacing);
    view.setHorisontalSpacing(style.horisontalSpacing);
    view.setContentBorder(style.contentBorder);
    view.setTextNormalColor(Qt::white);
    view.setTextHoverColor(Qt::yellow);
    view.setTextPressedColor(Qt::green);
}

// The items of a test, owned here, with their tags as given.
template <class T> class Items
{
public:
    const T* make(const std::string& tag)
    {
        owned.push_back(std::make_unique<T>());
        owned.back()->tag = tag;
        owned.back()->description = tag + " (description)";
        return owned.back().get();
    }

private:
    std::deque<std::unique_ptr<T>> owned;
};

// A title scene over a shown view of 500 x 400 and the real title collection controller.
template <class Scene, class T> struct SceneStage
{
    explicit SceneStage(const GridStyle& style = {})
    {
        QApplication::setStartDragDistance(10);
        applyStyle(view, style);
        view.resize(500, 400);
        view.show();
        QApplication::setActiveWindow(&view);
        (void)QTest::qWaitForWindowExposed(&view);
        scene = new Scene(&view, &view);
    }
    ~SceneStage() { delete scene; }

    const T* add(const std::string& tag, std::deque<std::string> keys = { "category_all" },
        const Types::Image* thumbnail = nullptr)
    {
        const T* item = items.make(tag);
        catalogue.item(item, thumbnail, std::move(keys));
        return item;
    }
    typename Scene::Tile* tile(const T* item) const { return scene->tileOf(item); }
    // The window point at the middle of a tile's preview area.
    QPoint on(const T* item) const
    {
        const QRectF area = tile(item)->sceneBoundingRect();
        return at(QPointF(area.left() + area.width() / 2, area.top() + 10));
    }
    // The window point of a scene point.
    QPoint at(const QPointF& scenePoint) const { return view.viewport()->mapTo(&view, view.mapFromScene(scenePoint)); }
    void press(const QPoint& point, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        QTest::mousePress(view.windowHandle(), button, keys, point);
    }
    void move(const QPoint& point) { QTest::mouseMove(view.windowHandle(), point); }
    void release(const QPoint& point, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseRelease(view.windowHandle(), button, keys, point);
    }
    void click(const QPoint& point, Qt::KeyboardModifiers keys = {})
    {
        press(point, Qt::LeftButton, keys);
        release(point, Qt::LeftButton, keys);
    }
    std::vector<const T*> visibleInGridOrder() const
    {
        std::vector<std::pair<std::pair<qreal, qreal>, const T*>> placed;
        for (const auto* tile : scene->tiles()) {
            if (tile->isVisible())
                placed.push_back({ { tile->pos().y(), tile->pos().x() }, tile->object() });
        }
        std::sort(placed.begin(), placed.end());
        std::vector<const T*> result;
        for (const auto& entry : placed)
            result.push_back(entry.second);
        return result;
    }

    Connection::Synchronizer synchronizer;
    EditorCollection::Controller<T> controller;
    Catalogue<T> catalogue;
    Items<T> items;
    CollectionView view;
    Scene* scene = nullptr;
};

// Keeps what every drag started from a widget carried: a drag is deleted soon after it ends, so the catcher copies
// its data just before.
class DragCatcher : public QObject
{
public:
    explicit DragCatcher(QObject* source) { source->installEventFilter(this); }

    struct Drag
    {
        QMimeData data;
        Qt::DropActions actions;
        bool hasPicture = false;
    };
    std::vector<std::unique_ptr<Drag>> drags;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded)
            static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
        if (event->type() != QEvent::DeferredDelete)
            return false;
        if (const auto* drag = qobject_cast<QDrag*>(watched)) {
            drags.push_back(std::make_unique<Drag>());
            for (const QString& format : drag->mimeData()->formats())
                drags.back()->data.setData(format, drag->mimeData()->data(format));
            drags.back()->actions = drag->supportedActions();
            drags.back()->hasPicture = !drag->pixmap().isNull();
        }
        return false;
    }
};

using TitleStage = SceneStage<TitleScene, Overlay::Preset>;
using TransitionStage = SceneStage<TransitionScene, Transition::Object>;

} // namespace CollectionTest
