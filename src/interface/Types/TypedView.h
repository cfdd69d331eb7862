#pragma once

// The typed view base of a model type: a Message::View<T> whose hooks are renamed after the type, so that a class
// following several types (a timeline and its clips, a composition and its ranges) tells them apart by name.
//
//     namespace Timeline::Details {
//     class ObjectViewBase : protected Message::View<Timeline::Object> {
//         SPLICERLY_TYPED_VIEW(Timeline::Object, timeline)
//     };
//     }
//
// gives timelineObserve, timelineForget, timelineIsObserved, timelineIsOwned, timelineOwnerPointer and the hooks
//     added(t)             -> timelineAdded(t) -> timelineAdded(), then added()
//     removed(t)           -> removed(), then timelineRemoved(t) -> timelineRemoved()
//     changed(t, old)      -> timelineChanged(t, old) -> timelineChanged(t) -> timelineChanged(), then changed(t)
//     changed(t, old, now) -> timelineChanged(t, old, now) -> timelineChanged(t) -> timelineChanged()
// The framework calls both changed forms for one change, so with the defaults timelineChanged(t) runs twice per change
// unless a derived class replaces one of the forms. Observing an object runs the add hooks and then the change hooks
// from a default record; forgetting runs the change hooks to a default record and then the remove hooks.

#include "Message/View.h"

// clang-format off
#define SPLICERLY_TYPED_VIEW(T, prefix)                                                                                \
public:                                                                                                                \
    void prefix##Observe(const T* object) { ::Message::View<T>::observe(object); }                                     \
    void prefix##Forget(const T* object) { ::Message::View<T>::forget(object); }                                       \
    /* Known to the view, owned or observed. */                                                                        \
    bool prefix##IsObserved(const T* object) const { return ::Message::View<T>::isObserved(object); }                  \
    bool prefix##IsOwned(const T* object) const { return ::Message::View<T>::isOwned(object); }                        \
    /* The writable pointer of an owned object, null for an observed one, the argument for an unknown one. */          \
    T* prefix##OwnerPointer(const T* object) const { return ::Message::View<T>::ownerPointer(object); }                \
                                                                                                                       \
protected:                                                                                                             \
    using ::Message::View<T>::added;                                                                                   \
    using ::Message::View<T>::removed;                                                                                 \
    using ::Message::View<T>::changed;                                                                                 \
    void added(const T* object) override                                                                               \
    {                                                                                                                  \
        prefix##Added(object);                                                                                         \
        added();                                                                                                       \
    }                                                                                                                  \
    void removed(const T* object) override                                                                             \
    {                                                                                                                  \
        removed();                                                                                                     \
        prefix##Removed(object);                                                                                       \
    }                                                                                                                  \
    void changed(const T* object, const T* old) override                                                               \
    {                                                                                                                  \
        prefix##Changed(object, old);                                                                                  \
        changed(object);                                                                                               \
    }                                                                                                                  \
    void changed(const T* object, const T* old, const T* now) override { prefix##Changed(object, old, now); }         \
                                                                                                                       \
    virtual void prefix##Added(const T*) { prefix##Added(); }                                                          \
    virtual void prefix##Removed(const T*) { prefix##Removed(); }                                                      \
    virtual void prefix##Changed(const T*) { prefix##Changed(); }                                                      \
    virtual void prefix##Changed(const T* object, const T*) { prefix##Changed(object); }                              \
    virtual void prefix##Changed(const T* object, const T*, const T*) { prefix##Changed(object); }                     \
    virtual void prefix##Added() {}                                                                                    \
    virtual void prefix##Removed() {}                                                                                  \
    virtual void prefix##Changed() {}                                                                                  \
                                                                                                                       \
private:
// clang-format on
