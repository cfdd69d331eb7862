/*
 * Keeps one action per recent project path in step with the stored list and shows these actions in
 * the menus handed over. A new menu is remembered and filled at once; updateActions later refills
 * all remembered menus. A triggered action goes through the signal mapper, which turns it into its
 * path and emits projectSelected. Menu bars, single actions and buttons are ignored.
 */
#include "RecentProjectsActionHandler.h"

#include "Filesystem.h"

#include <QAction>
#include <QMap>
#include <QMenu>
#include <QSignalMapper>

const QString RecentProjectsActionHandler::RECENT_PROJECTS_TAG = QStringLiteral("recentProjects");

RecentProjectsActionHandler::RecentProjectsActionHandler(QObject* parent)
    : m_mapper(new QSignalMapper(this))
{
    setParent(parent);
    m_tags << RECENT_PROJECTS_TAG;
    connect(m_mapper, &QSignalMapper::mappedString, this, &RecentProjectsActionHandler::projectSelected);
    updateActions();
}

RecentProjectsActionHandler::~RecentProjectsActionHandler()
{
    // The menus stay as they are; the entries leave them with the actions, which are children of the handler.
    m_menus.clear();
}

void RecentProjectsActionHandler::updateActions()
{
    const QStringList recent = Filesystem::recentProjects();
    QMap<QString, QAction*> index;
    for (QAction* action : qAsConst(m_actions))
        index.insert(action->data().toString(), action);

    for (const QString& path : recent) {
        if (index.contains(path))
            continue;
        auto* action = new QAction(path, this);
        action->setData(path);
        connect(action, &QAction::triggered, m_mapper, qOverload<>(&QSignalMapper::map));
        m_mapper->setMapping(action, path);
        index.insert(path, action);
    }
    // Deleting an action also takes it out of the menus showing it. m_actions still holds the
    // deleted pointers until it is rebuilt below, so nothing may read it in between.
    for (auto it = index.begin(); it != index.end();) {
        if (recent.contains(it.key())) {
            ++it;
            continue;
        }
        m_mapper->removeMappings(it.value());
        delete it.value();
        it = index.erase(it);
    }

    m_actions.clear();
    for (const QString& path : recent) {
        // A path listed twice gives one entry, at its first place: A, B, A becomes A, B.
        if (!m_actions.contains(index.value(path)))
            m_actions << index.value(path);
    }
    for (QObject* menu : qAsConst(m_menus))
        fill(static_cast<QMenu*>(menu));
}

void RecentProjectsActionHandler::update()
{
    updateActions();
}

void RecentProjectsActionHandler::removeMenu(QObject* menu)
{
    m_menus.removeAll(menu);
}

void RecentProjectsActionHandler::handleMenuBar(QMenuBar*) { }

void RecentProjectsActionHandler::handleMenu(QMenu* menu)
{
    m_menus << menu;
    connect(menu, &QObject::destroyed, this, &RecentProjectsActionHandler::removeMenu);
    fill(menu);
}

void RecentProjectsActionHandler::handleAction(QAction*) { }

void RecentProjectsActionHandler::handleButton(QAbstractButton*) { }

void RecentProjectsActionHandler::fill(QMenu* menu) const
{
    // clear() deletes only actions the menu itself owns; these belong to the handler and survive
    // to be added again.
    menu->clear();
    menu->addActions(m_actions);
}

#include "moc_RecentProjectsActionHandler.cpp"
