#pragma once

#include "Korrin/App/AbstractActionHandler.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <boost/function.hpp>

#include <string>

class QWidget;

namespace Korrin {
namespace App {

// Separator between a link tag's key name and its source ("HOMEPAGE_URL_SRC_menuabout"), and the default source.
extern const QString SRC_DELIMETER;
extern const std::string URL_SRC_MENU;

// Marks a control (an action or a button) whose web address is not configured: it is disabled, and its tool tip,
// which the menus holding it then show, says so. False gives the control back its state and tool tip.
void ShowAddressUnavailable(QObject* control, bool unavailable);

// Opens `address` in the web browser. When nothing can open it (no browser), a message over `parent` (else the active
// window) says so and shows the address, which can be copied from it. Whether the address was handed over.
bool OpenWebAddress(const QString& address, QWidget* parent = nullptr);

// Opens the web address of a control's "linkTag" when it is triggered or clicked. The address comes from the
// resolver. A control whose tag resolves to no address is disabled with a tool tip saying so (ShowAddressUnavailable)
// when it is handed over, and again on update(), which also gives back a control whose address has since been set.
// An address that cannot be opened is reported in the window (OpenWebAddress).
class LinksActionHandler : public AbstractActionHandler
{
    Q_OBJECT
public:
    LinksActionHandler();

    boost::function<QString(const QString&)> resolver;

    void update() override;

protected:
    void handleMenuBar(QMenuBar*) override { }
    void handleMenu(QMenu*) override { }
    void handleAction(QAction* action) override;
    void handleButton(QAbstractButton* button) override;

private slots:
    void openLink();

private:
    QString address(const QObject* control) const;
    void keep(QObject* control);

    QList<QPointer<QObject>> m_controls;
};

} // namespace App
} // namespace Korrin
