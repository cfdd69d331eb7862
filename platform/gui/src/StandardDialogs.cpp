#include "Korrin/Gui/StandardDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

namespace Korrin {
namespace Gui {
namespace {

// Qt's own dialog, never the platform's native one, so every platform and the tests see the same chooser.
class QtDialogBackend : public IDialogBackend
{
public:
    QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
        QString* selectedFilter, QFileDialog::Options options) override
    {
        return run(
            parent, caption, dir, filter, selectedFilter, options, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
    }

    QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
        QString* selectedFilter, QFileDialog::Options options) override
    {
        return run(
            parent, caption, dir, filter, selectedFilter, options, QFileDialog::ExistingFile, QFileDialog::AcceptOpen)
            .value(0);
    }

    QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
        QString* selectedFilter, QFileDialog::Options options) override
    {
        return run(parent, caption, dir, filter, selectedFilter, options, QFileDialog::AnyFile, QFileDialog::AcceptSave)
            .value(0);
    }

    QString getExistingDirectory(
        QWidget* parent, const QString& caption, const QString& dir, QFileDialog::Options options) override
    {
        return run(parent, caption, dir, QString(), nullptr, options, QFileDialog::Directory, QFileDialog::AcceptOpen)
            .value(0);
    }

private:
    static QStringList run(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
        QString* selectedFilter, QFileDialog::Options options, QFileDialog::FileMode mode,
        QFileDialog::AcceptMode acceptMode)
    {
        QFileDialog dialog(parent, caption, dir, filter);
        dialog.setOptions(options | QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(mode);
        dialog.setAcceptMode(acceptMode);
        const QStringList entries = dialog.nameFilters();
        QString chosen = entries.value(0);
        if (selectedFilter && entries.contains(*selectedFilter))
            chosen = *selectedFilter;
        if (!entries.isEmpty())
            dialog.selectNameFilter(chosen);
        // The dialog reports the entry as shown, which lacks its patterns when their details are hidden.
        QObject::connect(&dialog, &QFileDialog::filterSelected,
            [&](const QString& shown) { chosen = entryShownAs(entries, shown, chosen); });
        if (acceptMode == QFileDialog::AcceptSave) {
            dialog.setDefaultSuffix(firstExtension(chosen));
            QObject::connect(&dialog, &QFileDialog::filterSelected,
                [&](const QString&) { dialog.setDefaultSuffix(firstExtension(chosen)); });
        }
        if (dialog.exec() != QDialog::Accepted)
            return QStringList();
        if (selectedFilter && !filter.isEmpty())
            *selectedFilter = chosen;
        if (mode == QFileDialog::ExistingFiles) {
            const QStringList named = namedFiles(dialog);
            if (!named.isEmpty())
                return named;
        }
        return dialog.selectedFiles();
    }

    // The files that the name field lists as quoted names ("a.mp4" "/b/c.png"), each relative to the dialog's folder
    // unless absolute; empty when it lists no such names or one of them is not a file. The field holds what the user
    // chose last, typed or picked in the list: the dialog itself reports the names it managed to select in its list
    // while they were typed, which misses those typed before their folder was read.
    static QStringList namedFiles(const QFileDialog& dialog)
    {
        const auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!field || !field->text().contains(QLatin1Char('"')))
            return QStringList();
        const QStringList parts = field->text().split(QLatin1Char('"'));
        const QDir folder = dialog.directory();
        QStringList files;
        for (int i = 1; i < parts.size(); i += 2) {
            if (parts[i].isEmpty())
                continue;
            const QFileInfo file(folder, parts[i]);
            if (!file.isFile())
                return QStringList();
            files << QDir::cleanPath(file.absoluteFilePath());
        }
        return files;
    }

    // The entry of `entries` shown as `shown`, in full ("Project files (*.zvrj)") or without its patterns
    // ("Project files"); `fallback` when none is.
    static QString entryShownAs(const QStringList& entries, const QString& shown, const QString& fallback)
    {
        for (const QString& entry : entries) {
            if (entry == shown)
                return entry;
        }
        for (const QString& entry : entries) {
            const int patterns = entry.lastIndexOf(QLatin1Char('('));
            if (patterns > 0 && entry.left(patterns).simplified() == shown.simplified())
                return entry;
        }
        return fallback;
    }

    // "zvrj" of "Project files (*.zvrj *.bak)"; empty when the entry has no "*.<extension>" pattern.
    static QString firstExtension(const QString& entry)
    {
        static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s;()*]+)"));
        return pattern.match(entry).captured(1);
    }
};

QtDialogBackend& qtBackend()
{
    static QtDialogBackend backend;
    return backend;
}

IDialogBackend* current = nullptr;

IDialogBackend& backend()
{
    return current ? *current : qtBackend();
}

} // namespace

QStringList StandardDialogs::getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
    const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    return backend().getOpenFileNames(parent, caption, dir, filter, selectedFilter, options);
}

QString StandardDialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
    const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    return backend().getOpenFileName(parent, caption, dir, filter, selectedFilter, options);
}

QString StandardDialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
    const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    return backend().getSaveFileName(parent, caption, dir, filter, selectedFilter, options);
}

QString StandardDialogs::getExistingDirectory(
    QWidget* parent, const QString& caption, const QString& dir, QFileDialog::Options options)
{
    return backend().getExistingDirectory(parent, caption, dir, options);
}

void StandardDialogs::setBackend(IDialogBackend* backend)
{
    current = backend;
}

} // namespace Gui
} // namespace Korrin
