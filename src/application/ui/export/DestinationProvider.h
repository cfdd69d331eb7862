// The export dialog's destination folder: the folders its editable combo box offers (the export folder, then the
// folders used before, most recent first), the folder chosen or typed, the folder picker, the test that the folder
// exists or can be made and takes a new file, and the history kept in the settings. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QComboBox;

namespace Export {

class DestinationProvider : public QObject
{
    Q_OBJECT
public:
    explicit DestinationProvider(QObject* parent = nullptr);

    // Attaches the combo box and loads the folders into it; null changes nothing.
    void setComboBox(QComboBox* combo);
    // Rebuilds the list from the settings: the export folder first, then the history; the last target is selected
    // when the list holds it, else the first entry.
    void load();
    // The folder in the combo box's text, cleaned; empty without a combo box.
    QString path() const;
    // Makes the folder (with its missing parents) and checks that a file can be created in it: empty when all is
    // well, else the text to show. After a failure only the folders this call made are removed again.
    QString createPath();
    // Records the current folder as the last target and at the head of the history, then reloads.
    void commit();

public slots:
    // The folder picker, opened at the current folder; the chosen folder becomes the combo box's text.
    void browse();

private:
    QStringList m_folders;
    QPointer<QComboBox> m_combo;
};

} // namespace Export
