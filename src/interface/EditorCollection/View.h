#pragma once

// The views of collections: the typed base of containers ("collection" hooks) and EditorCollection::View<T>, which
// turns every change of a container into item hooks and keeps the view's selection of items in step with the items.

#include "EditorCollection/Container.h"
#include "Model/ViewBase.h"
#include "Selection/View.h"

#include <algorithm>
#include <deque>
#include <map>

namespace EditorCollection {

template <class C> class ContainerViewBase;

template <class T> class ContainerViewBase<Container<T>> : protected Message::View<Container<T>>
{
    SPLICERLY_VIEW_BASE(collection, Container<T>)
};

// Every change of a known container, whoever made it, becomes, in this order: the selection's follow-up (items that
// joined become selectable, items that left are withdrawn), itemsChanged when the sequence of items differs, then
// itemsAdded and itemsRemoved with the items whose occurrence count rose or fell, each list in ascending pointer
// order. Adding or removing a whole container reports no items, so containers are created empty.
template <class T> class View : public ContainerViewBase<Container<T>>, public Selection::View<T>
{
public:
    using Collection = Container<T>;

protected:
    using ContainerViewBase<Collection>::changed;

    // The framework runs this form before the three-argument one for a change only, never for an add or a removal.
    void changed(const Collection* collection, const Collection* old) override
    {
        changing = collection;
        ContainerViewBase<Collection>::changed(collection, old);
    }
    void changed(const Collection* collection, const Collection* old, const Collection* now) override
    {
        this->collectionChanged(collection, old, now);
        if (changing != collection)
            return; // the whole container came or went
        changing = nullptr;
        this->observeChanges(now->items.begin(), now->items.end(), old->items.begin(), old->items.end());
        if (old->items != now->items)
            itemsChanged(collection);
        std::map<const T*, int> counts;
        for (const T* item : old->items)
            --counts[item];
        for (const T* item : now->items)
            ++counts[item];
        std::deque<const T*> joined;
        std::deque<const T*> left;
        for (const auto& [item, count] : counts) {
            if (count > 0)
                joined.push_back(item);
            else if (count < 0)
                left.push_back(item);
        }
        if (!joined.empty())
            itemsAdded(joined);
        if (!left.empty())
            itemsRemoved(left);
    }

    virtual void itemsChanged(const Collection*) { }
    virtual void itemsAdded(const std::deque<const T*>&) { }
    virtual void itemsRemoved(const std::deque<const T*>&) { }

private:
    const Collection* changing = nullptr;
};

} // namespace EditorCollection
