#pragma once

#include "Model/ViewBase.h"
#include "Stream/Object.h"

namespace Stream {

template <class S> class ObjectViewBase;

template <class M, class I> class ObjectViewBase<Object<M, I>> : protected Message::View<Object<M, I>>
{
    SPLICERLY_VIEW_BASE(stream, Object<M, I>)
};

// Reports which fields of a stream record changed, so that providers and consumers react to the hand-over steps
// they care about. Hooks fire in field order, several for one change; preview and previewTime fire none.
template <class M, class I> class View : public ObjectViewBase<Object<M, I>>
{
    using Record = Object<M, I>;

protected:
    // Replaces the framework's forwarding: streamChanged with three arguments is not called for a stream view.
    void changed(const Record* record, const Record* old, const Record* now) override
    {
        if (old->source != now->source)
            sourceChanged(record);
        if (old->impl != now->impl)
            implChanged(record);
        if (old->version != now->version)
            versionChanged(record);
        if (old->isUsing != now->isUsing)
            isUsing(record, now->isUsing);
        if (old->isAvailable != now->isAvailable)
            isAvailable(record, now->isAvailable);
    }
    using ObjectViewBase<Record>::changed;

    virtual void sourceChanged(const Record* record) { sourceChanged(); }
    virtual void implChanged(const Record* record) { implChanged(); }
    virtual void versionChanged(const Record* record) { versionChanged(); }
    virtual void isUsing(const Record* record, bool on) { isUsing(on); }
    virtual void isAvailable(const Record* record, bool on) { isAvailable(on); }
    virtual void sourceChanged() { }
    virtual void implChanged() { }
    virtual void versionChanged() { }
    virtual void isUsing(bool on) { }
    virtual void isAvailable(bool on) { }
};

} // namespace Stream
