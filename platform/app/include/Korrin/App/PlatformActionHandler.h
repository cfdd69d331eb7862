#pragma once

#include "Korrin/App/AbstractActionHandler.h"

namespace Korrin {
namespace App {

// Shows and hides controls by platform. Linux counts as the non-macOS desktop: "platformTag" "win" is shown, "mac" is
// hidden, and anything with a "macSpecificTag" is hidden.
class PlatformActionHandler : public AbstractActionHandler
{
    Q_OBJECT
public:
    PlatformActionHandler();

protected:
    void handleMenuBar(QMenuBar* menuBar) override;
    void handleMenu(QMenu* menu) override;
    void handleAction(QAction* action) override;
    void handleButton(QAbstractButton* button) override;

private:
    // -1 hide, 1 show, 0 leave alone.
    static int visibilityOf(const QObject* object);
};

} // namespace App
} // namespace Korrin
