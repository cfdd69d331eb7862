// The standard file and folder choosers: modal, absolute paths, an empty string or list on cancel.
#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QWidget;

namespace Korrin {
namespace Gui {

// What opens the choosers. The default one is Qt's non-native file dialog; tests put their own in its place.
class IDialogBackend
{
public:
    virtual ~IDialogBackend() = default;
    virtual QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter, QString* selectedFilter, QFileDialog::Options options)
        = 0;
    virtual QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
        QString* selectedFilter, QFileDialog::Options options)
        = 0;
    virtual QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
        QString* selectedFilter, QFileDialog::Options options)
        = 0;
    virtual QString getExistingDirectory(
        QWidget* parent, const QString& caption, const QString& dir, QFileDialog::Options options)
        = 0;
};

// Filters are in Qt's ";;" form. A `selectedFilter` that names one of the entries selects it, anything else selects
// the first entry; on accept it receives the entry the user chose. `dir` may name a file, which is then selected.
// The save chooser asks before an existing file is replaced and gives a name without a suffix the first extension of
// the selected entry ("movie" becomes "movie.zvrj" under "Project files (*.zvrj)"). GUI thread only.
struct StandardDialogs
{
    static QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
        const QString& filter, QString* selectedFilter, QFileDialog::Options options);
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
        QString* selectedFilter, QFileDialog::Options options);
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
        QString* selectedFilter, QFileDialog::Options options);
    static QString getExistingDirectory(
        QWidget* parent, const QString& caption, const QString& dir, QFileDialog::Options options);

    // Puts `backend` (not owned) in place of Qt's dialog; null restores it.
    static void setBackend(IDialogBackend* backend);
};

} // namespace Gui
} // namespace Korrin
