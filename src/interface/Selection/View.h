// Selection::View<T>: which objects of one type a view shows (selectables) and which of them are selected.
//
// A selection is a relation: an object is selected when it is connected to its type's default group, shared by all
// selection views of the type, so the relation synchronizer carries a selection made in one view to every other view
// that lists the object. Which objects are selectable is each view's own business (observeChanges). The hooks run
// in four passes, each in ascending address order: selectableAdded, selected(x, false), selected(x, true),
// selectableRemoved; then selectionChanged. Objects are never dereferenced. GUI thread only.
#pragma once

#include "Connection/View.h"
#include "Selection/Group.h"
#include "Selection/Object.h"
#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace Selection {

template <class T> class View : protected virtual Message::Details::Agent
{
    class Impl;

public:
    // A setter chain on the view's relation record that selects and unselects; it commits once, when it ends.
    class Chain : public Message::View<Connection::RawObject>::SetterChain
    {
    public:
        Chain(SetterChain&& chain, const Group* group)
            : SetterChain(std::move(chain))
            , group(group)
        { }

        Chain& select(const T* object)
        {
            value->listed(object).insert(group);
            return *this;
        }
        Chain& unselect(const T* object)
        {
            value->listed(object).erase(group);
            return *this;
        }

    private:
        const Group* group;
    };

    static const Group* defaultGroup()
    {
        static const Group group;
        return &group;
    }

    View()
        : group(defaultGroup())
        , impl(*this)
    { }
    virtual ~View() = default;

    // Makes the objects only in the new range selectable and withdraws those only in the old range, in one request.
    // Withdrawing an object does not unselect it elsewhere, and it comes back selected if it was.
    template <class Iterator>
    void observeChanges(Iterator newFirst, Iterator newLast, Iterator oldFirst, Iterator oldLast)
    {
        std::map<const T*, int> counts;
        for (; oldFirst != oldLast; ++oldFirst)
            --counts[*oldFirst];
        for (; newFirst != newLast; ++newFirst)
            ++counts[*newFirst];
        std::vector<const T*> joined;
        std::vector<const T*> left;
        for (const auto& [object, count] : counts) {
            if (count > 0)
                joined.push_back(object);
            else if (count < 0)
                left.push_back(object);
        }
        request(joined, left);
    }

    // The same for a difference the caller knows: `joined` become selectable, `left` are withdrawn. When both are
    // empty the request would change nothing, so none is sent; the view reports what it would have reported, an
    // unchanged selection.
    void updateSelectables(const std::vector<const T*>& joined, const std::vector<const T*>& left)
    {
        if (joined.empty() && left.empty())
            report({});
        else
            request(joined, left);
    }

    // The chain names only the objects it selects, unselects, lists or withdraws: a change of a few objects among
    // many costs what it changes.
    Chain change() { return Chain(impl.changePart(), group); }
    Chain selectionChange() { return change(); }

    const Object<T>& selection() const { return state; }

protected:
    virtual void selectableAdded(const T*) { }
    virtual void selected(const T*, bool) { }
    virtual void selectableRemoved(const T*) { }
    virtual void selectionChanged(const T*) { selectionChanged(); }
    virtual void selectionChanged() { }

private:
    // What one notification changed in the state, as the hooks report it.
    struct Changes
    {
        std::vector<const T*> joined; // became selectable
        std::vector<const T*> unselected;
        std::vector<const T*> selected;
        std::vector<const T*> left; // no longer selectable
    };

    // The relation view that holds this view's record; it logs under the selection view's name. Its replay of a
    // notification brings the state up to date and notes what changed, so that a change of a few objects among many
    // costs what it changes, not a copy of the whole state to compare with.
    class Impl : public Connection::View<T, Group>
    {
    public:
        explicit Impl(View& view)
            : Message::Details::Agent(view.agentName(), true)
            , view(view)
        { }

    protected:
        void changed(const Connection::Object<T, Group>*) override
        {
            Changes changes;
            // Both differences are complete before any hook runs: a hook may change the selection again.
            Changes* outer = std::exchange(noting, &changes);
            this->replay();
            noting = outer;
            this->connectionChanged(nullptr, nullptr);
            view.report(std::move(changes));
        }
        void sourceAdded(const T* x) override
        {
            if (Connection::insertInOrder(view.state.selectables, x))
                note(&Changes::joined, x);
            Connection::insertInOrder(view.state.unselected, x);
        }
        void connectionAdded(const T* x, const Group* g) override
        {
            if (g != view.group)
                return;
            Connection::eraseInOrder(view.state.unselected, x);
            if (Connection::insertInOrder(view.state.selected, x))
                note(&Changes::selected, x);
        }
        void connectionRemoved(const T* x, const Group* g) override
        {
            if (g != view.group)
                return;
            if (Connection::eraseInOrder(view.state.selected, x))
                note(&Changes::unselected, x);
            Connection::insertInOrder(view.state.unselected, x);
        }
        void sourceRemoved(const T* x) override
        {
            if (Connection::eraseInOrder(view.state.selected, x))
                note(&Changes::unselected, x);
            if (Connection::eraseInOrder(view.state.selectables, x))
                note(&Changes::left, x);
            Connection::eraseInOrder(view.state.unselected, x);
        }

    private:
        void note(std::vector<const T*> Changes::*list, const T* x)
        {
            if (noting)
                (noting->*list).push_back(x);
        }

        View& view;
        Changes* noting = nullptr; // the changes of the replay under way
    };

    // Runs the hooks over the changes, each pass in ascending address order.
    void report(Changes changes);

    // Lists `joined` and withdraws `left` in one chain, so one request.
    void request(const std::vector<const T*>& joined, const std::vector<const T*>& left)
    {
        Chain chain = change();
        for (const T* object : joined)
            chain.value->listed(object);
        for (const T* object : left)
            chain.value->removeSource(object);
    }

    const Group* group;
    Object<T> state;
    Impl impl;
};

template <class T> void View<T>::report(Changes changes)
{
    // The replay notes each list in ascending order already; the sort is a safeguard that costs a look at each.
    for (auto* list : { &changes.joined, &changes.unselected, &changes.selected, &changes.left })
        if (!std::is_sorted(list->begin(), list->end(), std::less<const T*>()))
            std::sort(list->begin(), list->end(), std::less<const T*>());
    for (const T* x : changes.joined)
        selectableAdded(x);
    for (const T* x : changes.unselected)
        selected(x, false);
    for (const T* x : changes.selected)
        selected(x, true);
    for (const T* x : changes.left)
        selectableRemoved(x);
    selectionChanged(nullptr);
}

} // namespace Selection
