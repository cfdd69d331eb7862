// Connection::RawView: the message-framework view of relation records. It turns every added, changed or removed
// record into a fixed sequence of fine-grained hooks, in six runs, each in ascending address order:
//     sourceAdded, targetAdded, connectionAdded, connectionRemoved, sourceRemoved, targetRemoved
// The typed relation views and the relation synchronizer derive from it.
#pragma once

#include "Connection/RawObject.h"
#include "Message/View.h"

// The view of relation records is compiled once, in RawView.cpp, not in every file that uses relations.
extern template class Message::View<Connection::RawObject>;

namespace Connection {

class RawView : public Message::View<RawObject>
{
protected:
    void added(const RawObject* record) override;
    void removed(const RawObject* record) override;
    void changed(const RawObject* record, const RawObject* old) override;

    // Reports the difference from `old` to `now` (null: a record with no sources); `old` may be a part, as a change's
    // notification tells it, which names every source that changed. The tables are complete before the first hook
    // runs, so hooks may change either record, and a hook may enter process again.
    virtual void process(const RawObject* now, const RawObject* old);

    virtual void sourceAdded(const void* source) { }
    virtual void sourceRemoved(const void* source) { }
    virtual void targetAdded(const void* target) { }
    virtual void targetRemoved(const void* target) { }
    virtual void connectionAdded(const void* source, const void* target) { }
    virtual void connectionRemoved(const void* source, const void* target) { }
};

} // namespace Connection
