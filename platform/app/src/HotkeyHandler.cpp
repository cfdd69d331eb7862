/*
 * Gives tagged controls their keyboard shortcuts from a table of key sequences. Actions are
 * remembered as they are handed over, so after setTable() a call of updateHotkeys() brings them in
 * line; setTable() alone changes no shortcut. Buttons are not remembered and get their shortcut
 * only when handed over.
 */
#include "Korrin/App/HotkeyHandler.h"

#include <QAbstractButton>
#include <QAction>

namespace Korrin {
namespace App {

namespace {

const char* const HotkeyTag = "hotkeyTag";
const char* const HotkeyContextTag = "hotkeyContextTag";

} // namespace

template <class T> HotkeyHandler<T>::HotkeyHandler()
{
    // A standard key takes the platform's primary binding, and is empty where the platform has
    // none.
    m_table["open"] << QKeySequence(QKeySequence::Open);
    m_table["new"] << QKeySequence(QKeySequence::New);
    m_table["save"] << QKeySequence(QKeySequence::Save);
    m_table["saveAs"] << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    m_table["cut"] << QKeySequence(QKeySequence::Cut);
    m_table["copy"] << QKeySequence(QKeySequence::Copy);
    m_table["paste"] << QKeySequence(QKeySequence::Paste);
    m_table["delete"] << QKeySequence(QKeySequence::Delete);
    m_table["undo"] << QKeySequence(QKeySequence::Undo);
    m_table["redo"] << QKeySequence(QKeySequence::Redo);
    m_table["preferences"] << QKeySequence(QKeySequence::Preferences);
    m_table["quit"] << QKeySequence(QKeySequence::Quit);
    m_table["hide"] << QKeySequence(Qt::CTRL | Qt::Key_H);
    m_table["hideOther"] << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H);
    m_table["playpause"] << QKeySequence(Qt::Key_Space);
    m_table["help"] << QKeySequence(Qt::Key_F1);
    // The second sequence spares the Shift key on layouts where plus and equals share a key.
    m_table["zoomIn"] << QKeySequence(QKeySequence::ZoomIn) << QKeySequence(Qt::CTRL | Qt::Key_Equal);
    m_table["zoomOut"] << QKeySequence(QKeySequence::ZoomOut);
    m_table["selectAll"] << QKeySequence(QKeySequence::SelectAll);
    m_table["print"] << QKeySequence(QKeySequence::Print);
    m_tags.append(QString::fromLatin1(HotkeyTag));
}

template <class T> HotkeyHandler<T>::~HotkeyHandler() = default;

template <class T> void HotkeyHandler<T>::updateHotkeys()
{
    const QList<QPointer<T>> items = m_items; // an update may add or drop items
    for (const QPointer<T>& item : items)
        if (item)
            updateHotkey(item.data());
}

template <class T> void HotkeyHandler<T>::manage(T* item)
{
    // Pointers to deleted actions have become null and are dropped here. An action handed over
    // twice is listed once, but still gets the table applied again.
    m_items.removeAll(QPointer<T>());
    if (!m_items.contains(item))
        m_items.append(item);
    updateHotkey(item);
}

// Pairs with the extern template declaration in the header; the member bodies are visible only
// here, so other sources link against this instance.
template class HotkeyHandler<QAction>;

HotkeyActionHandler::HotkeyActionHandler() = default;

void HotkeyActionHandler::updateHotkey(QAction* action)
{
    const QString tag = action->property(HotkeyTag).toString();
    const auto row = table().constFind(tag);
    if (row == table().constEnd())
        return;
    // This replaces the whole list: a tag whose row is empty clears the action's shortcuts, unlike
    // a tag without a row.
    action->setShortcuts(*row);
    if (action->property(HotkeyContextTag).toString() == QLatin1String("application"))
        action->setShortcutContext(Qt::ApplicationShortcut);
}

void HotkeyActionHandler::handleButton(QAbstractButton* button)
{
    const auto row = table().constFind(button->property(HotkeyTag).toString());
    // A button holds a single shortcut, so only the first sequence counts: "zoomIn" does not get
    // its Ctrl+= here.
    if (row != table().constEnd() && !row->isEmpty())
        button->setShortcut(row->first());
}

} // namespace App
} // namespace Korrin

#include "Korrin/App/moc_HotkeyHandler.cpp"
