#pragma once

#include <list>

class QWidget;

namespace Korrin {
namespace App {

// Update checks. Updates come with the distribution's packages: nothing is downloaded, run or sent. An automatic check
// only logs; a check the user asks for opens the product's home page when one is configured.
class UpdateManager
{
public:
    static void CheckForUpdates(QWidget* parent, bool automatic, const std::list<void*>& observers);
};

} // namespace App
} // namespace Korrin
