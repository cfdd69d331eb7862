#pragma once

#include <QStringList>

namespace CommandParser {

// Project files named on the command line as bare arguments, as desktop file managers hand them over: every argument
// ending in ".zvrj" (letter case significant) other than the program path, "input_file" and the argument after the
// first "input_file"; made absolute against the working folder, in command-line order. main posts each as a system
// file-open request, so the open-project road handles them.
QStringList projectFilesToOpen(const QStringList& arguments);

} // namespace CommandParser
