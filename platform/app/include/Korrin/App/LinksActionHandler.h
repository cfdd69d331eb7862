#pragma once

#include "Korrin/App/AbstractActionHandler.h"

#include <QString>

#include <boost/function.hpp>

#include <string>

namespace Korrin {
namespace App {

// Separator between a link tag's key name and its source ("HOMEPAGE_URL_SRC_menuabout"), and the default source.
extern const QString SRC_DELIMETER;
extern const std::string URL_SRC_MENU;

// Opens the web address of a control's "linkTag" when it is triggered or clicked. The address comes from the
// resolver; an empty address opens nothing.
class LinksActionHandler : public AbstractActionHandler
{
    Q_OBJECT
public:
    LinksActionHandler();

    boost::function<QString(const QString&)> resolver;

protected:
    void handleMenuBar(QMenuBar*) override { }
    void handleMenu(QMenu*) override { }
    void handleAction(QAction* action) override;
    void handleButton(QAbstractButton* button) override;

private slots:
    void openLink();
};

} // namespace App
} // namespace Korrin
