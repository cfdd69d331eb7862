/*
 * Runs the new project dialog around one embedded settings widget. The presets and the last-used
 * values enter that widget through setSettings, and its geometryChanged signal leads to
 * selectRatio, which marks the fitting preset button. OK lets the widget apply its values and then
 * saves what the video and audio hold, while opening an existing project closes the dialog without
 * either step.
 */
#include "NewProjectDialog.h"

#include "Filesystem.h"
#include "NewProjectDialogForm.h"
#include "ProjectSettingsWidget.h"

#include "settings/Settings.h"
#include "util/Workaround.h"

#include "Media/Audio.h"
#include "Media/Video.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int closedHeight = 220;
constexpr int openHeight = 420;

} // namespace

NewProjectDialog::NewProjectDialog(QWidget* parent)
    : QDialog(parent)
    , form(std::make_unique<Ui_NewProjectDialog>())
    , settings(new ProjectSettingsWidget(this))
{
    form->setupUi(this);
    Workaround::Ui::apply(this);
    // The layout exists only after setupUi. Adding the widget moves it into settingsFrame, so
    // hiding the frame hides the widget too.
    form->horizontalLayout_3->addWidget(settings);
    form->settingsFrame->hide();
    connect(settings, &ProjectSettingsWidget::geometryChanged, this, &NewProjectDialog::selectRatio);
    rescale();
}

// Defined here because unique_ptr needs the complete Ui_NewProjectDialog to delete it.
NewProjectDialog::~NewProjectDialog() = default;

void NewProjectDialog::setSources(const Media::Video* video, const Media::Audio* audio)
{
    settings->setSources(video, audio);
    // The click runs selectWideScreen through the connection made in setupUi, so the sources have
    // to be set before it.
    form->wideScreenButton->click();
}

bool NewProjectDialog::isDontShowAgainChecked() const
{
    return form->dontShowCheckBox->isChecked();
}

void NewProjectDialog::loadLastUsed()
{
    settings->setSettings({ Settings::lastUsedVideoWidth(), Settings::lastUsedVideoHeight() },
        Settings::lastUsedVideoResize(), Settings::lastUsedAudioSampleRate(),
        static_cast<Korrin::Conf::ChannelLayout>(Settings::lastUsedAudioChLayout()));
}

void NewProjectDialog::accept()
{
    // Apply has to come first, since the values stored below are read back from the sources. A
    // null source leaves its stored values as they were.
    settings->apply();
    if (const Media::Video* video = settings->video()) {
        Settings::setLastUsedVideoWidth(video->width);
        Settings::setLastUsedVideoHeight(video->height);
        Settings::setLastUsedVideoResize(video->resizeMode);
    }
    if (const Media::Audio* audio = settings->audio()) {
        Settings::setLastUsedAudioSampleRate(audio->sampleRate);
        Settings::setLastUsedAudioChLayout(audio->channelLayout);
    }
    QDialog::accept();
}

void NewProjectDialog::selectWideScreen()
{
    settings->setSettings({ 1280, 720 }, 0, 44100, Korrin::Conf::CH_LAYOUT_STEREO);
}

void NewProjectDialog::selectStdScreen()
{
    settings->setSettings({ 1280, 960 }, 0, 44100, Korrin::Conf::CH_LAYOUT_STEREO);
}

void NewProjectDialog::openProject()
{
    const QStringList recent = Filesystem::recentProjects();
    const QString folder = recent.isEmpty() ? QString() : QFileInfo(recent.first()).absolutePath();
    projectPath = Filesystem::openProject(folder);
    if (!projectPath.isEmpty())
        QDialog::accept();
}

void NewProjectDialog::rescale()
{
    // isVisibleTo tells whether the frame would show along with the dialog, so the answer also
    // holds before the dialog is on screen.
    setFixedHeight(form->settingsFrame->isVisibleTo(this) ? openHeight : closedHeight);
}

void NewProjectDialog::selectRatio(QPair<int, int> size)
{
    const auto ratio = ProjectSettingsWidget::aspectRatio(size.first, size.second);
    const bool wide = ratio == qMakePair(16LL, 9LL);
    const bool standard = ratio == qMakePair(4LL, 3LL);
    // setChecked emits toggled but not clicked, so marking a button does not apply its preset
    // again. Any other ratio unmarks both.
    form->wideScreenButton->setChecked(wide);
    form->stdScreenButton->setChecked(standard);
}

#include "moc_NewProjectDialog.cpp"
