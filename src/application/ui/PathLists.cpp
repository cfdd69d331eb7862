/*
 * Keeps two path lists, recent projects and output directories, as serialized property trees in
 * the settings, and holds the path helpers they share. Saving cleans each path, builds an array of
 * strings and writes it as text; loading parses the text and cleans the paths again, so callers
 * get native separators even for values stored in another form. The path check looks at the text
 * alone and does not touch the disk.
 */
#include "PathLists.h"

#include "Filesystem.h"
#include "settings/Settings.h"

#include "Korrin/Core/DataIO.h"
#include "Korrin/Core/PropertyJson.h"
#include "Korrin/Util/StringConversions.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <exception>

namespace {

// Used for writing only: deserialize does not compare the array's name.
const std::string recentArrayName = "recent";
const std::string targetsArrayName = "targets";

} // namespace

std::string serialize(const QStringList& list, const std::string& name)
{
    Korrin::Core::Property root(name);
    root.SetArrayType();
    for (const QString& entry : list)
        root.Add(Korrin::Core::Property(std::string(), Korrin::Util::QStringToUtf8(entry)));
    std::string text;
    Korrin::Core::PropertySerializer::Serialize(root, Korrin::Core::DataOutputString::Create(&text), true);
    return text;
}

QStringList deserialize(const std::string& text)
{
    QStringList list;
    Korrin::Core::Property root;
    if (text.empty())
        return list;
    try {
        Korrin::Core::PropertySerializer::DeserializePrefix(root, Korrin::Core::DataInputString::Create(&text));
    } catch (const std::exception&) {
        // A value that breaks off reads as the entries before the break; the next save rewrites it whole.
    }
    for (std::size_t i = 0; i < root.Count(); ++i) {
        // Children that are not strings are skipped, and the rest keep their order.
        if (root[i].IsString())
            list << Korrin::Util::Utf8ToQString(root[i].GetString());
    }
    return list;
}

namespace Filesystem {

QStringList recentProjects()
{
    return cleanPath(deserialize(Settings::recentProjects()));
}

void saveRecentProjects(const QStringList& list)
{
    Settings::setRecentProjects(serialize(cleanPath(list), recentArrayName));
}

QStringList lastUsedOutputDirectories()
{
    return cleanPath(deserialize(Settings::targetHistory()));
}

void saveLastUsedOutputDirectories(const QStringList& list)
{
    Settings::setTargetHistory(serialize(cleanPath(list), targetsArrayName));
}

QString cleanPath(const QString& path)
{
    // Cleaning works on the text: "a//b/../c" becomes "a/c", then the slashes turn into the
    // platform's separator. An empty path stays empty.
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

QStringList cleanPath(const QStringList& list)
{
    QStringList cleaned;
    cleaned.reserve(list.size());
    for (const QString& path : list)
        cleaned << cleanPath(path);
    return cleaned;
}

bool isPathValid(const QString& path, QString* error)
{
    // Separators need no place in this set, as the split below removes them. An empty path gives
    // one empty component and passes.
    static const QRegularExpression unsupported(QStringLiteral("[:*?\"<>|]"));
    const QStringList components = cleanPath(path).split(QDir::separator());
    for (const QString& component : components) {
        if (!component.contains(unsupported))
            continue;
        // A drive-like first component ("C:") is allowed where it stands alone at the start.
        if (path.startsWith(component) && path.indexOf(component, 1) < 0)
            continue;
        if (error)
            *error = QCoreApplication::translate("QObject", "Unsupported symbols");
        return false;
    }
    return true;
}

} // namespace Filesystem
