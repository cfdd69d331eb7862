/*
 * Answers update checks without downloading anything: an automatic check is only logged, one asked
 * for by the user opens the product's home page if an address is configured.
 */
#include "Korrin/App/UpdateManager.h"

#include "Korrin/App/Application.h"
#include "Korrin/App/LinksActionHandler.h"

#include <glog/logging.h>

namespace Korrin {
namespace App {

void UpdateManager::CheckForUpdates(QWidget* parent, bool automatic, const std::list<void*>&)
{
    if (automatic) {
        LOG(INFO) << "Automatic update check: updates come with the distribution's packages";
        return;
    }
    const std::string address = HomePage();
    LOG(INFO) << "Update check requested; product page: " << (address.empty() ? "none configured" : address);
    if (!address.empty())
        OpenWebAddress(QString::fromStdString(address), parent);
}

// Empty when the running application object is not an Application; the caller then opens nothing.
std::string UpdateManager::HomePage()
{
    auto* application = qobject_cast<Application*>(QCoreApplication::instance());
    return application ? application->GetUrl(HOMEPAGE_URL_menu, {}) : std::string();
}

} // namespace App
} // namespace Korrin
