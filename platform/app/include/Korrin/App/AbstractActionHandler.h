#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAbstractButton;
class QAction;
class QMenu;
class QMenuBar;

namespace Korrin {
namespace App {

// The names of the dynamic properties ("tags") a handler reacts to.
class TagsProvider
{
public:
    virtual ~TagsProvider() = default;
    const QList<QString>& tags() const { return m_tags; }

protected:
    QList<QString> m_tags;
};

class AbstractHandler : public QObject, public virtual TagsProvider
{
    Q_OBJECT
public:
    virtual void handle(QObject* object) = 0;
    // Re-applies whatever the handler keeps for the objects it was given.
    virtual void update() { }
};

// Dispatches a menu bar, menu, action or button to its own operation, in that order of kinds; other objects are
// ignored.
class AbstractActionHandler : public AbstractHandler
{
    Q_OBJECT
public:
    void handle(QObject* object) override;

protected:
    virtual void handleMenuBar(QMenuBar* menuBar) = 0;
    virtual void handleMenu(QMenu* menu) = 0;
    virtual void handleAction(QAction* action) = 0;
    virtual void handleButton(QAbstractButton* button) = 0;
};

} // namespace App
} // namespace Korrin
