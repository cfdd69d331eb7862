/*
 * Loads the application settings into the form, and writes them back when the user confirms. The
 * language list is built from actions handed in by the caller, and choosing a language means
 * triggering its action. The browse buttons share one slot through a signal mapper that tells
 * which line edit to fill. Confirming validates first, so a refused folder leaves the stored
 * settings untouched.
 */
#include "PreferencesDialog.h"

#include "Filesystem.h"
#include "PreferencesDialogForm.h"

#include "settings/Settings.h"
#include "util/Workaround.h"

#include <QAction>
#include <QSignalMapper>
#include <QToolTip>

PreferencesDialog::PreferencesDialog(QList<QAction*> actions, QWidget* parent)
    : QDialog(parent)
    , form(std::make_unique<Ui_PreferencesDialog>())
{
    form->setupUi(this);
    Workaround::Ui::apply(this);

    form->checkForUpdatesCheckBox->setChecked(Settings::checkForUpdates());
    form->statisticsCheckBox->setChecked(Settings::sendStatistics());
    // The setting is stored as a negative, so it is inverted here and again in accept.
    form->newProjectCheckBox->setChecked(!Settings::dontShowNewProjectDialog());
    form->projectSavePath->setText(Settings::projectPath());
    form->videoSavePath->setText(Settings::exportPath());
    form->audioRecordPath->setText(Settings::audioRecordPath());

    // Null actions and those without data have no key and are left out. With equal keys the later
    // action replaces the earlier. The dialog does not own the actions, so they have to outlive
    // it.
    for (QAction* action : actions) {
        if (action && !action->data().isNull())
            languages.insert(action->data().toString(), action);
    }
    fillLanguages();

    auto* mapper = new QSignalMapper(this);
    const std::pair<QToolButton*, QLineEdit*> rows[] = { { form->projectSavePathButton, form->projectSavePath },
        { form->videoSavePathButton, form->videoSavePath }, { form->audioRecordPathButton, form->audioRecordPath } };
    for (const auto& [button, edit] : rows) {
        // The mapper finds the clicked button by its sender and passes the paired line edit on to
        // browsePathFor.
        mapper->setMapping(button, edit);
        connect(button, &QToolButton::clicked, mapper, qOverload<>(&QSignalMapper::map));
    }
    connect(mapper, &QSignalMapper::mappedWidget, this, &PreferencesDialog::browsePathFor);
}

PreferencesDialog::~PreferencesDialog() = default;

void PreferencesDialog::fillLanguages()
{
    form->languageComboBox->clear();
    // QMap iterates in key order, so the entries are sorted by language key and not by the shown
    // name.
    for (auto entry = languages.cbegin(); entry != languages.cend(); ++entry) {
        form->languageComboBox->addItem(entry.value()->text(), entry.key());
        // The entry just added is the last one, hence count minus one. With no checked action the
        // combo box stays on its first entry.
        if (entry.value()->isChecked())
            form->languageComboBox->setCurrentIndex(form->languageComboBox->count() - 1);
    }
}

bool PreferencesDialog::checkFolder(QLineEdit* edit)
{
    QString error;
    if (Filesystem::isPathValid(edit->text(), &error))
        return true;
    edit->setFocus();
    edit->selectAll();
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), error, edit);
    return false;
}

bool PreferencesDialog::validate()
{
    // The && stops at the first refused folder, so its focus and tooltip are not replaced by those
    // of the second.
    return checkFolder(form->projectSavePath) && checkFolder(form->videoSavePath);
}

void PreferencesDialog::accept()
{
    if (!validate())
        return;
    Settings::setCheckForUpdates(form->checkForUpdatesCheckBox->isChecked());
    Settings::setSendStatistics(form->statisticsCheckBox->isChecked());
    Settings::setDontShowNewProjectDialog(!form->newProjectCheckBox->isChecked());
    Settings::setProjectPath(Filesystem::cleanPath(form->projectSavePath->text()));
    Settings::setExportPath(Filesystem::cleanPath(form->videoSavePath->text()));
    Settings::setAudioRecordPath(Filesystem::cleanPath(form->audioRecordPath->text()));
    if (form->languageComboBox->count() > 0) {
        // value() gives a null pointer for an unknown key, and then no language is triggered.
        if (QAction* language = languages.value(form->languageComboBox->currentData().toString()))
            language->activate(QAction::Trigger);
    }
    QDialog::accept();
}

void PreferencesDialog::browsePathFor(QWidget* field)
{
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (!edit)
        return;
    const QString chosen = Filesystem::browseDirectory(edit->text());
    // An empty result keeps the old text. A chosen folder only changes the field; it is stored on
    // OK.
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

void PreferencesDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Equal minimum and maximum freeze the dialog at the size it has when shown, whatever the
    // layout has made of it by then.
    setMinimumSize(size());
    setMaximumSize(size());
}

#include "moc_PreferencesDialog.cpp"
