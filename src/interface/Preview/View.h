#pragma once

#include "Model/ViewBase.h"
#include "Preview/Object.h"

namespace Preview {

namespace Details {

template <class P> class ObjectViewBase;

template <class T> class ObjectViewBase<Object<T>> : protected Message::View<Object<T>>
{
    SPLICERLY_VIEW_BASE(preview, Object<T>)
};

} // namespace Details

// Reports a new target or a new composition of a preview; files and duration fire nothing.
template <class T> class View : public Details::ObjectViewBase<Object<T>>
{
    using Record = Object<T>;

protected:
    // Replaces the base's forwarding: previewChanged(record) is reached only from the two-argument form.
    void previewChanged(const Record* record, const Record* old, const Record* now) override
    {
        if (old->target != now->target)
            targetChanged(record, old->target);
        if (old->composition != now->composition)
            compositionChanged(record, old->composition);
    }
    using Details::ObjectViewBase<Record>::previewChanged;

    virtual void targetChanged(const Record* record, const T* previous) { }
    virtual void compositionChanged(const Record* record, const Composition::Object* previous) { }
};

} // namespace Preview
