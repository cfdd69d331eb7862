// The modal dialog in which the user exports the project to a movie file: a preset group on the tab bar and a preset
// in the list below it, the destination folder and the file name, with the project's and the preset's formats and the
// estimated size. "Start" checks the input, asks before overwriting a file, keeps the choices and runs the export
// through the progress dialog, then reports through the result dialog. The dialog owns the export record: it is
// registered afresh at each exec() and stays registered until the next one, the removal of the timeline or the
// dialog's end. It observes the project timeline as a timeline and as its video and audio formats. GUI thread only.
#pragma once

#include "Media/View.h"
#include "State/View.h"
#include "Timeline/Object.h"
#include "Timeline/ViewBases.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class Ui_ExportDialog;

namespace Export {
class DestinationProvider;
class PresetProvider;
} // namespace Export

class ExportDialog : public QDialog,
                     public State::ExportStateView<Timeline::Object>,
                     public Timeline::Details::ObjectViewBase,
                     public Media::View<Media::Video>,
                     public Media::View<Media::Audio>
{
    Q_OBJECT
public:
    using Record = State::ExportState<Timeline::Object>;

    explicit ExportDialog(QWidget* parent = nullptr);
    ~ExportDialog() override;

    // Registers a fresh export record and runs the dialog; Accepted only after a successful export.
    int exec() override;
    // Reloads the destination folders from the settings.
    void updateSettings();
    // The export record of the last exec().
    const Record& exportRecord() const { return exportState; }

signals:
    void projectSettingsRequested();

public slots:
    // "Start".
    void accept() override;
    // The proposed file name; ignored while the dialog is shown, so the user's text stays.
    void setProjectName(QString name);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timelineRemoved() override;
    void videoChanged() override;
    void audioChanged() override;

private slots:
    void displayProjectSettings();
    void displayPresetSettings();
    void displayTab(int index);
    void rescale();
    void retranslate();
    void showExportSettingsHelp();
    void showError(QString text = QString());

private:
    void createTabs();
    // The validation message of the inputs; empty when they are fine. May create the destination folder.
    QString validate(const QString& name, const QString& path);
    // The files of the project's clips that the export cannot read (missing or failed, the clips kept broken), each
    // once, in the order of their paths: their clips would leave black and silence in the movie.
    QStringList unreadableFiles() const;
    void removeRecord();
    const Timeline::Object* timeline() const;
    const Media::Video* video() const;
    const Media::Audio* audio() const;

    Ui_ExportDialog* ui;
    Export::PresetProvider* presetProvider;
    Export::DestinationProvider* destinationProvider;
    Record exportState;
};
