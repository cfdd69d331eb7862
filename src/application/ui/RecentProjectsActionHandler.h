#pragma once

#include "Korrin/App/AbstractActionHandler.h"

#include <QList>

class QSignalMapper;

// Fills every menu tagged "recentProjects" with one entry per stored recent project (text and data: the path), in
// the list's order, and emits the path of the entry the user chooses. An entry keeps its action while its path stays
// listed. Menus are not owned: a destroyed menu is forgotten, and the handler's own end leaves the menus alone apart
// from its entries, which go with it. GUI thread only.
class RecentProjectsActionHandler : public Korrin::App::AbstractActionHandler
{
    Q_OBJECT
public:
    static const QString RECENT_PROJECTS_TAG; // "recentProjects"

    explicit RecentProjectsActionHandler(QObject* parent);
    ~RecentProjectsActionHandler() override;

    // Rebuilds the entries from the stored list and refills every menu.
    void updateActions();
    void update() override;

signals:
    void projectSelected(QString path);

public slots:
    void removeMenu(QObject* menu);

protected:
    void handleMenuBar(QMenuBar* menuBar) override;
    void handleMenu(QMenu* menu) override;
    void handleAction(QAction* action) override;
    void handleButton(QAbstractButton* button) override;

private:
    void fill(QMenu* menu) const;

    QList<QAction*> m_actions;
    // The menus handed over, not owned; kept as objects, since a menu announces its end when it is only one.
    QList<QObject*> m_menus;
    QSignalMapper* m_mapper;
};
