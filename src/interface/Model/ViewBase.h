/*
 * Generates the layer between the generic Message::View and the classes that react to one kind of
 * record. Calls go down through public forwarders, which reopen what the protected inheritance
 * closes; events come back up through overrides of the framework's virtual hooks, which pass them
 * to hooks carrying the prefix. Because of the prefix, a class can inherit the view bases of
 * several record types and still override the hooks of each separately. The layer keeps no state
 * of its own: which records are known or owned is recorded in the view alone.
 */
#pragma once

// The typed view base of a run-time record: a class that derives from Message::View<Record> as a protected base and
// renames the framework's hooks after the record with a prefix ("stream": streamObserve, streamAdded, streamChanged):
//  - prefixObserve, prefixForget, prefixIsObserved, prefixIsOwned, prefixOwnerPointer and the setter-chain factory
//    prefixChange (null: the known record with the lowest address, or a new record when the view knows none);
//  - added(r) calls prefixAdded(r), then added(); removed(r) calls removed(), then prefixRemoved(r);
//  - changed(r, old) calls prefixChanged(r, old), then changed(r); changed(r, old, now) calls
//    prefixChanged(r, old, now);
//  - prefixAdded(r), prefixRemoved(r) and prefixChanged(r) call their twins without argument, and both longer
//    prefixChanged forms call prefixChanged(r); the argument-free hooks do nothing.
// So by default a change reaches prefixChanged() twice, once through each changed form of the framework.
// Usage, inside the class body:  SPLICERLY_VIEW_BASE(stream, Stream::Object<M, I>)

#include "Message/View.h"

// The record type is variadic because Stream::Object<M, I> contains a comma. ViewRecord is a fixed
// name, so a class body can use the macro once; members after it are private. The using lines
// restore overloads hidden by the overrides, such as added(). With prefix stream, adding or
// removing a record reaches streamChanged() once, through the three-argument form, whose default
// record dies after the hook; a change reaches it twice, or once if an override of the
// two-argument form skips its base. In removal hooks streamIsObserved(record) is false after
// streamForget, but still true when the owner announced the removal.
#define SPLICERLY_VIEW_BASE(prefix, ...)                                                                               \
public:                                                                                                                \
    using ViewRecord = __VA_ARGS__;                                                                                    \
    using ViewChain = typename ::Message::View<ViewRecord>::SetterChain;                                               \
                                                                                                                       \
    void prefix##Observe(const ViewRecord* record)                                                                     \
    {                                                                                                                  \
        this->observe(record);                                                                                         \
    }                                                                                                                  \
    void prefix##Forget(const ViewRecord* record)                                                                      \
    {                                                                                                                  \
        this->forget(record);                                                                                          \
    }                                                                                                                  \
    bool prefix##IsObserved(const ViewRecord* record) const                                                            \
    {                                                                                                                  \
        return this->isObserved(record);                                                                               \
    }                                                                                                                  \
    bool prefix##IsOwned(const ViewRecord* record) const                                                               \
    {                                                                                                                  \
        return this->isOwned(record);                                                                                  \
    }                                                                                                                  \
    ViewRecord* prefix##OwnerPointer(const ViewRecord* record) const                                                   \
    {                                                                                                                  \
        return this->ownerPointer(record);                                                                             \
    }                                                                                                                  \
    ViewChain prefix##Change(const ViewRecord* record = nullptr)                                                       \
    {                                                                                                                  \
        return this->change(record);                                                                                   \
    }                                                                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    void added(const ViewRecord* record) override                                                                      \
    {                                                                                                                  \
        prefix##Added(record);                                                                                         \
        this->added();                                                                                                 \
    }                                                                                                                  \
    void removed(const ViewRecord* record) override                                                                    \
    {                                                                                                                  \
        this->removed();                                                                                               \
        prefix##Removed(record);                                                                                       \
    }                                                                                                                  \
    void changed(const ViewRecord* record, const ViewRecord* old) override                                             \
    {                                                                                                                  \
        prefix##Changed(record, old);                                                                                  \
        this->changed(record);                                                                                         \
    }                                                                                                                  \
    void changed(const ViewRecord* record, const ViewRecord* old, const ViewRecord* now) override                      \
    {                                                                                                                  \
        prefix##Changed(record, old, now);                                                                             \
    }                                                                                                                  \
    using ::Message::View<ViewRecord>::added;                                                                          \
    using ::Message::View<ViewRecord>::removed;                                                                        \
    using ::Message::View<ViewRecord>::changed;                                                                        \
                                                                                                                       \
    virtual void prefix##Added(const ViewRecord* record)                                                               \
    {                                                                                                                  \
        prefix##Added();                                                                                               \
    }                                                                                                                  \
    virtual void prefix##Removed(const ViewRecord* record)                                                             \
    {                                                                                                                  \
        prefix##Removed();                                                                                             \
    }                                                                                                                  \
    virtual void prefix##Changed(const ViewRecord* record)                                                             \
    {                                                                                                                  \
        prefix##Changed();                                                                                             \
    }                                                                                                                  \
    virtual void prefix##Changed(const ViewRecord* record, const ViewRecord* old)                                      \
    {                                                                                                                  \
        prefix##Changed(record);                                                                                       \
    }                                                                                                                  \
    virtual void prefix##Changed(const ViewRecord* record, const ViewRecord* old, const ViewRecord* now)               \
    {                                                                                                                  \
        prefix##Changed(record);                                                                                       \
    }                                                                                                                  \
    virtual void prefix##Added() { }                                                                                   \
    virtual void prefix##Removed() { }                                                                                 \
    virtual void prefix##Changed() { }                                                                                 \
                                                                                                                       \
private:
