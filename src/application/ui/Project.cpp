/*
 * Rewrites the stored recent-projects list as a whole: read, move one path to the front, trim,
 * save.
 */
#include "Project.h"

#include "Filesystem.h"

namespace Project {
namespace {

constexpr int recentLength = 5;

} // namespace

void addToRecent(const QString& path)
{
    // Cleaning comes first because removeAll compares whole strings.
    const QString cleaned = Filesystem::cleanPath(path);
    QStringList list = Filesystem::recentProjects();
    list.removeAll(cleaned);
    list.prepend(cleaned);
    while (list.size() > recentLength)
        list.removeLast();
    Filesystem::saveRecentProjects(list);
}

} // namespace Project
