#include "Korrin/App/UpdateManager.h"

#include "Korrin/App/Application.h"

#include <QDesktopServices>
#include <QUrl>

#include <glog/logging.h>

namespace Korrin {
namespace App {

void UpdateManager::CheckForUpdates(QWidget*, bool automatic, const std::list<void*>&)
{
    if (automatic) {
        LOG(INFO) << "Automatic update check: updates come with the distribution's packages";
        return;
    }
    auto* application = qobject_cast<Application*>(QCoreApplication::instance());
    const std::string address = application ? application->GetUrl(HOMEPAGE_URL_menu, {}) : std::string();
    LOG(INFO) << "Update check requested; product page: " << (address.empty() ? "none configured" : address);
    if (!address.empty())
        QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}

} // namespace App
} // namespace Korrin
