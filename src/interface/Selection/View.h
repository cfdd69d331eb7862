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
#include "Types/Membership.h"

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
            value->src2tgt[object].insert(group);
            return *this;
        }
        Chain& unselect(const T* object)
        {
            value->src2tgt[object].erase(group);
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
            changed(&state, &state);
        else
            request(joined, left);
    }

    Chain change() { return Chain(impl.change(), group); }
    Chain selectionChange() { return change(); }

    const Object<T>& selection() const { return state; }

protected:
    virtual void changed(const Object<T>* now, const Object<T>* old);
    virtual void selectableAdded(const T*) { }
    virtual void selected(const T*, bool) { }
    virtual void selectableRemoved(const T*) { }
    virtual void selectionChanged(const T*) { selectionChanged(); }
    virtual void selectionChanged() { }

private:
    // The relation view that holds this view's record; it logs under the selection view's name.
    class Impl : public Connection::View<T, Group>
    {
    public:
        explicit Impl(View& view)
            : Message::Details::Agent(view.agentName(), true)
            , view(view)
        { }

    protected:
        void changed(const Connection::Object<T, Group>*, const Connection::Object<T, Group>*) override
        {
            const Object<T> before = view.state;
            this->replay();
            this->connectionChanged(nullptr, nullptr);
            view.changed(&view.state, &before);
        }
        void sourceAdded(const T* x) override
        {
            view.state.selectables.insert(x);
            view.state.unselected.insert(x);
        }
        void connectionAdded(const T* x, const Group* g) override
        {
            if (g != view.group)
                return;
            view.state.unselected.erase(x);
            view.state.selected.insert(x);
        }
        void connectionRemoved(const T* x, const Group* g) override
        {
            if (g != view.group)
                return;
            view.state.selected.erase(x);
            view.state.unselected.insert(x);
        }
        void sourceRemoved(const T* x) override
        {
            view.state.selectables.erase(x);
            view.state.selected.erase(x);
            view.state.unselected.erase(x);
        }

    private:
        View& view;
    };

    // Lists `joined` and withdraws `left` in one chain, so one request.
    void request(const std::vector<const T*>& joined, const std::vector<const T*>& left)
    {
        Chain chain = change();
        auto& sources = chain.value->src2tgt;
        for (const T* object : joined)
            sources[object];
        for (const T* object : left)
            sources.erase(object);
    }

    const Group* group;
    Object<T> state;
    Impl impl;
};

template <class T> void View<T>::changed(const Object<T>* now, const Object<T>* old)
{
    // Both differences are taken before any hook runs: a hook may change the selection again.
    const auto selectables = Types::membershipChanges(old->selectables, now->selectables);
    const auto selections = Types::membershipChanges(old->selected, now->selected);
    for (const auto& [x, change] : selectables)
        if (change > 0)
            selectableAdded(x);
    for (const auto& [x, change] : selections)
        if (change < 0)
            selected(x, false);
    for (const auto& [x, change] : selections)
        if (change > 0)
            selected(x, true);
    for (const auto& [x, change] : selectables)
        if (change < 0)
            selectableRemoved(x);
    selectionChanged(nullptr);
}

} // namespace Selection
