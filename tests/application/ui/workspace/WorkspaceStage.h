// The workspace over the real collection controllers, with the registrators' side that fills both collections, a
// stand-in owner of each preview record that counts the change requests it gets, and a shown window to click in.
#pragma once

#include "CollectionStage.h"

#include "CollectionView.h"
#include "TitleCollectionWidget.h"
#include "TransitionCollectionWidget.h"
#include "WorkspaceWidget.h"

#include "logic/Transition/Kinds.h"

#include <QStackedWidget>

#include <deque>
#include <memory>
#include <string>

namespace WorkspaceTest {

// Owns a preview record as the preview controller does; counts the change requests of other agents.
template <class T> class CountingPreviewOwner : public CollectionTest::PreviewOwner<T>
{
public:
    int requests = 0;

    // Sets the target as the owner, which every observer hears of.
    void setTarget(const T* target)
    {
        auto chain = this->previewChange(&this->record);
        chain.value->target = target;
    }

protected:
    void changeRequested(Preview::Object<T>* owned, Preview::Object<T>* value) override
    {
        ++requests;
        CollectionTest::PreviewOwner<T>::changeRequested(owned, value);
    }
};

struct WorkspaceStage
{
    WorkspaceStage()
    {
        QApplication::setStartDragDistance(10);
        for (CollectionWidget* panel :
            { static_cast<CollectionWidget*>(transitionPanel()), static_cast<CollectionWidget*>(titlePanel()) })
            CollectionTest::applyStyle(*panel->collectionView());
        workspace.setTransitionPreview(&transitionPreview.record);
        workspace.setOverlayPreview(&titlePreview.record);
        workspace.resize(800, 500);
        workspace.show();
        QApplication::setActiveWindow(&workspace);
        (void)QTest::qWaitForWindowExposed(&workspace);
        transitionCatalogue.categories({ "category_all" });
        titleCatalogue.categories({ "category_all" });
        for (const char* tag : { "transition_a", "transition_b" }) {
            transitions.push_back(std::make_unique<Transition::Crossfade>());
            transitions.back()->tag = tag;
            transitionCatalogue.item(transitions.back().get(), nullptr, { "category_all" });
        }
        for (const char* tag : { "title_a", "title_b" })
            titleCatalogue.item(titleItems.make(tag), nullptr, { "category_all" });
    }

    template <class W> W* child(const char* name) const { return workspace.findChild<W*>(name); }
    TransitionCollectionWidget* transitionPanel() const
    {
        return workspace.findChild<TransitionCollectionWidget*>("transitionCollection");
    }
    TitleCollectionWidget* titlePanel() const { return workspace.findChild<TitleCollectionWidget*>("tileCollection"); }
    const Transition::Object* transition(int i) const { return transitions.at(std::size_t(i)).get(); }

    // Clicks the tile of `item` in the collection panel `panel` of the page shown.
    template <class Scene, class T> void clickTile(CollectionWidget* panel, Scene* scene, const T* item)
    {
        CollectionView* view = panel->collectionView();
        const QRectF area = scene->tileOf(item)->sceneBoundingRect();
        const QPoint point = view->mapFromScene(QPointF(area.left() + area.width() / 2, area.top() + 10));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    }

    Connection::Synchronizer synchronizer;
    EditorCollection::Controller<Transition::Object> transitionController;
    EditorCollection::Controller<Overlay::Preset> titleController;
    CollectionTest::Catalogue<Transition::Object> transitionCatalogue;
    CollectionTest::Catalogue<Overlay::Preset> titleCatalogue;
    std::deque<std::unique_ptr<Transition::Object>> transitions;
    CollectionTest::Items<Overlay::Preset> titleItems;
    CountingPreviewOwner<Transition::Object> transitionPreview;
    CountingPreviewOwner<Overlay::Preset> titlePreview;
    WorkspaceWidget workspace;
};

} // namespace WorkspaceTest
