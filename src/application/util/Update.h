#pragma once

class QWidget;

// Update checks (see Korrin::App::UpdateManager: nothing is ever downloaded or sent).
namespace Update {

// Arms the automatic check for a window: it runs once, after the framework's request, unless "checkForUpdates" is off
// or the window is gone by then.
void autoCheck(QWidget* window);
// The check the user asks for, whatever the setting says.
void check(QWidget* window);
// Whether that check has anything to do: it opens the product's home page, which may not be configured.
bool available();

} // namespace Update
