#pragma once

#include <functional>

// The program's start-up and shut-down in their fixed order (main's body). Returns the exit code: 1 when another
// copy keeps the instance id, otherwise the main loop's.
int runSplicerly(int& argc, char** argv);

// Runs body; an exception that escapes it is logged at ERROR and gives exit code 1.
int runGuarded(const std::function<int()>& body);
