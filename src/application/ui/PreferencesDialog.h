// PreferencesDialog: the application settings the user changes directly: the interface language (through the main
// window's language actions), the update check, the statistics consent, whether the new-project dialog opens, and the
// folders for projects, exported movies and recorded audio. OK refuses a project or export folder with unsupported
// characters (the dialog stays open and nothing is written); otherwise it writes everything and triggers the chosen
// language's action, even when it is the language in use. Cancel writes nothing. GUI thread only.
#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

class QAction;
class QLineEdit;
class Ui_PreferencesDialog;

class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    // `actions`: the main window's language actions (text: the language's name, data: its key, checked: in use).
    PreferencesDialog(QList<QAction*> actions, QWidget* parent = nullptr);
    ~PreferencesDialog() override;

    void fillLanguages();
    // Whether the project folder, then the export folder, pass the folder check; the first refused one is shown.
    bool validate();

public slots:
    void accept() override;
    // Lets the user pick a folder for a line edit, starting from its text.
    void browsePathFor(QWidget* field);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool checkFolder(QLineEdit* edit);

    std::unique_ptr<Ui_PreferencesDialog> form;
    QMap<QString, QAction*> languages;
};
