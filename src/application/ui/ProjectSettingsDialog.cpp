/*
 * Wraps the settings widget in a dialog: callers pass the formats in through setSources, and
 * accept() lets the widget commit before the dialog closes.
 */
#include "ProjectSettingsDialog.h"

#include "ProjectSettingsDialogForm.h"
#include "ProjectSettingsWidget.h"

#include "util/Workaround.h"

ProjectSettingsDialog::ProjectSettingsDialog(QWidget* parent)
    : QDialog(parent)
    , form(std::make_unique<Ui_ProjectSettingsDialog>())
{
    form->setupUi(this);
    widget = new ProjectSettingsWidget();
    // The row belongs to the dialog's layout, so adding the widget also gives it a parent that
    // deletes it.
    form->settingsLayout->addWidget(widget);
    Workaround::Ui::apply(this);
}

ProjectSettingsDialog::~ProjectSettingsDialog() = default;

void ProjectSettingsDialog::setSources(const Media::Video* video, const Media::Audio* audio)
{
    widget->setSources(video, audio);
}

void ProjectSettingsDialog::accept()
{
    widget->apply();
    QDialog::accept();
}

void ProjectSettingsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Equal minimum and maximum sizes lock the dialog at the size it was shown with.
    setMinimumSize(size());
    setMaximumSize(size());
}

#include "moc_ProjectSettingsDialog.cpp"
