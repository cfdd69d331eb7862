#pragma once

#include "Korrin/App/AbstractActionHandler.h"

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

class QAction;

namespace Korrin {
namespace App {

// The hot-key table (tag to key sequences, in order) and the items it has been applied to. Items are tracked weakly:
// an action deleted with its menu simply drops out.
template <class T> class HotkeyHandler : public virtual TagsProvider
{
public:
    typedef QMap<QString, QList<QKeySequence>> Table;

    // Fills the default table and registers the tag "hotkeyTag".
    HotkeyHandler();
    virtual ~HotkeyHandler();

    const Table& table() const { return m_table; }
    void setTable(const Table& table) { m_table = table; }

    // Re-applies the table to every managed item.
    void updateHotkeys();

protected:
    virtual void updateHotkey(T* item) = 0;
    // Remembers the item and applies the table to it.
    void manage(T* item);

private:
    QList<QPointer<T>> m_items;
    Table m_table;
};

extern template class HotkeyHandler<QAction>;

// Applies the hot-key table to actions by their "hotkeyTag"; a "hotkeyContextTag" of "application" makes the
// shortcut application-wide. A tag that is not in the table leaves the action's shortcuts alone.
class HotkeyActionHandler : public AbstractActionHandler, public HotkeyHandler<QAction>
{
    Q_OBJECT
public:
    HotkeyActionHandler();

    void update() override { updateHotkeys(); }

protected:
    void handleMenuBar(QMenuBar*) override { }
    void handleMenu(QMenu*) override { }
    void handleAction(QAction* action) override { manage(action); }
    void handleButton(QAbstractButton* button) override;
    void updateHotkey(QAction* action) override;
};

} // namespace App
} // namespace Korrin
