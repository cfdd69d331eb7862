/*
 * Picks the project files out of the bare command-line arguments.
 */
#include "ProjectArguments.h"

#include <QFileInfo>

namespace CommandParser {

QStringList projectFilesToOpen(const QStringList& arguments)
{
    const int option = arguments.indexOf(QStringLiteral("input_file"), 1);
    QStringList files;
    for (int i = 1; i < arguments.size(); ++i) {
        // Arguments "a.zvrj input_file b.zvrj c.zvrj" give a and c; b belongs to the option.
        if (option > 0 && (i == option || i == option + 1))
            continue;
        if (arguments[i].endsWith(QStringLiteral(".zvrj"), Qt::CaseSensitive))
            files << QFileInfo(arguments[i]).absoluteFilePath();
    }
    return files;
}

} // namespace CommandParser
