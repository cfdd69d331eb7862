#pragma once

#include <list>
#include <string>

class QWidget;

namespace Korrin {
namespace App {

// Update checks. Updates come with the distribution's packages: nothing is downloaded, run or sent. An automatic check
// only logs; a check the user asks for opens the product's home page when one is configured.
class UpdateManager
{
public:
    static void CheckForUpdates(QWidget* parent, bool automatic, const std::list<void*>& observers);
    // The page a check the user asks for opens; empty when none is configured, and the check then has nothing to do.
    static std::string HomePage();
};

} // namespace App
} // namespace Korrin
