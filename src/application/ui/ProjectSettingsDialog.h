// ProjectSettingsDialog: the modal dialog around the project settings form. OK applies the form to the project's
// formats; Cancel or closing applies nothing. It cannot be resized once shown.
#pragma once

#include <QDialog>

#include <memory>

namespace Media {
class Audio;
class Video;
} // namespace Media

class ProjectSettingsWidget;
class Ui_ProjectSettingsDialog;

class ProjectSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ProjectSettingsDialog(QWidget* parent = nullptr);
    ~ProjectSettingsDialog() override;

    void setSources(const Media::Video* video, const Media::Audio* audio);
    ProjectSettingsWidget* settingsWidget() const { return widget; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui_ProjectSettingsDialog> form;
    ProjectSettingsWidget* widget = nullptr;
};
