/*
 * Keeps the destination list, the combo box and the settings in step. load reads the settings into
 * the list, path reads the user's text, createPath tests it on disk, and commit writes it back and
 * loads again.
 */
#include "DestinationProvider.h"

#include "Filesystem.h"
#include "settings/Settings.h"

#include "Korrin/Util/Paths.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Export {

namespace {

// The folders on the way to `path` that do not exist yet, deepest first.
QStringList missingFolders(const QString& path)
{
    QStringList missing;
    QString folder = QDir::cleanPath(QDir::fromNativeSeparators(path));
    while (!folder.isEmpty() && !QFileInfo::exists(folder)) {
        missing.append(folder);
        // With only /a present, /a/b/c gives /a/b/c and then /a/b. A root that does not exist is
        // its own parent, which ends the loop.
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return missing;
}

// The export folder of the settings, in the form every folder of the list has.
QString exportFolder()
{
    return Filesystem::cleanPath(Settings::exportPath());
}

} // namespace

DestinationProvider::DestinationProvider(QObject* parent)
    : QObject(parent)
{ }

void DestinationProvider::setComboBox(QComboBox* combo)
{
    if (!combo)
        return;
    m_combo = combo;
    load();
}

void DestinationProvider::load()
{
    m_folders = Filesystem::lastUsedOutputDirectories();
    m_folders.prepend(exportFolder());
    // indexOf gives -1 for an unlisted target, which becomes 0, the export folder just prepended.
    const int selected = std::max(0, m_folders.indexOf(Settings::lastTarget()));
    if (!m_combo)
        return;
    m_combo->clear();
    m_combo->addItems(m_folders);
    m_combo->setCurrentIndex(selected);
}

QString DestinationProvider::path() const
{
    return m_combo ? Filesystem::cleanPath(m_combo->currentText()) : QString();
}

QString DestinationProvider::createPath()
{
    const QString folder = path();
    QString result;
    if (!Korrin::Util::IsThisPathValid(folder, &result))
        return result;
    // The list must be taken before mkpath, which may also fail halfway. As rmdir removes only
    // empty folders, the deepest has to go first.
    const QStringList made = missingFolders(folder);
    if (!QDir().mkpath(folder))
        result = tr("Can not create directory %1").arg(folder);
    else if (!Korrin::Util::CanCreateFileIn(folder))
        result = tr("Can not create file in directory %1").arg(folder);
    if (!result.isEmpty()) {
        // Folders that were there before the call stay, empty or not.
        for (const QString& created : made)
            QDir().rmdir(created);
    }
    return result;
}

void DestinationProvider::commit()
{
    const QString current = path();
    QStringList history = m_folders;
    history.prepend(current);
    // load adds the export folder itself, so the history leaves it out. With E as export folder, a
    // list of E, A, B and B chosen, the history becomes B, A: removeDuplicates keeps the first B.
    history.removeAll(exportFolder());
    history.removeDuplicates();
    while (history.size() > Settings::targetHistoryLength)
        history.removeLast();
    Filesystem::saveLastUsedOutputDirectories(history);
    // The target is stored before load, which reads it to choose the selected entry.
    Settings::setLastTarget(current);
    load();
}

void DestinationProvider::browse()
{
    const QString chosen = Filesystem::browseDirectory(path());
    if (!chosen.isEmpty() && m_combo)
        m_combo->setEditText(chosen);
}

} // namespace Export

#include "moc_DestinationProvider.cpp"
