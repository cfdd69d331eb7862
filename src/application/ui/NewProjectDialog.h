// NewProjectDialog: gives a new project its output format, or opens an existing project instead. The 16:9 and 4:3
// presets apply at once; the advanced area holds the project settings form, whose values reach the project with OK,
// and OK stores the project's resulting format as the last-used one. A project file chosen with "Open recent
// project" ends the dialog as accepted, applying and storing nothing. GUI thread only.
#pragma once

#include <QDialog>
#include <QPair>
#include <QString>

#include <memory>

namespace Media {
class Audio;
class Video;
} // namespace Media

class ProjectSettingsWidget;
class Ui_NewProjectDialog;

class NewProjectDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NewProjectDialog(QWidget* parent = nullptr);
    ~NewProjectDialog() override;

    // Shows the project's formats and applies the 16:9 preset to them.
    void setSources(const Media::Video* video, const Media::Audio* audio);
    bool isDontShowAgainChecked() const;
    // Gives the project the last-used format (first use: 1280 x 720, letterbox, 44100 Hz, stereo).
    void loadLastUsed();
    // The project file chosen with "Open recent project"; empty otherwise.
    QString selectedProjectPath() const { return projectPath; }
    ProjectSettingsWidget* settingsWidget() const { return settings; }

public slots:
    void accept() override;
    void selectWideScreen();
    void selectStdScreen();
    void openProject();
    void rescale();
    // Marks the preset whose proportions the shown frame size has.
    void selectRatio(QPair<int, int> size);

private:
    std::unique_ptr<Ui_NewProjectDialog> form;
    ProjectSettingsWidget* settings = nullptr;
    QString projectPath;
};
