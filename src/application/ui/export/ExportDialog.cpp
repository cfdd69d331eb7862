/*
 * Takes the user from the choice of preset, name and folder to the finished movie. A tab selects a
 * group of presets, and the preset provider's change signal refreshes the settings texts, the size
 * estimate and the export record. exec registers that record before the dialog is shown, because
 * the refresh fills it only while it is registered. accept validates the input, gives its
 * warnings, commits both providers, and then runs the progress dialog and the result dialog. The
 * timeline, video and audio are looked up among the known objects at each use and may be null.
 */
#include "ExportDialog.h"

#include "ExportDialogForm.h"
#include "ExportResultDialog.h"
#include "TranscodingDialog.h"

#include "Dialog.h"
#include "Filesystem.h"
#include "Format.h"
#include "util/Workaround.h"

#include "DestinationProvider.h"
#include "logic/Export/PresetProvider.h"
#include "logic/Export/Transcoder.h"

#include "Composition/Object.h"
#include "Timeline/Clip.h"

#include "Korrin/Conf/IFormat.h"
#include "Korrin/Conf/IPreset.h"
#include "Korrin/Core/Property.h"
#include "Korrin/Util/RateTexts.h"
#include "Korrin/Util/StringConversions.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolTip>

namespace {

using Korrin::Conf::IPreset;

QString sizeText(long long bytes)
{
    // A negative size counts as 0, since the cast to unsigned would turn it into a huge number.
    return Korrin::Util::FormatFileSize(static_cast<unsigned long long>(std::max(bytes, 0LL)), -1);
}

// The codec id of the first stream of the type that names one.
std::string codecOf(const IPreset& preset, const std::string& type, const std::string& codecKey)
{
    // A stream of the right type with an empty codec id does not end the search; the next one is
    // tried. The result is empty when none names a codec.
    for (unsigned i = 0; i < preset.GetStreamCount(); ++i) {
        const Korrin::Core::Property& stream = preset.GetStream(i);
        if (stream[IPreset::KEY_TYPE_ID].GetString() != type)
            continue;
        const std::string id = stream[codecKey][Korrin::Conf::IFormatCodec::TAG_CODEC_ID].GetString();
        if (!id.empty())
            return id;
    }
    return std::string();
}

} // namespace

ExportDialog::ExportDialog(QWidget* parent)
    : Message::Details::Agent("ExportDialog", true)
    , QDialog(parent)
    , ui(new Ui_ExportDialog)
{
    ui->setupUi(this);
    QPushButton* start = ui->exportButtonBox->button(QDialogButtonBox::Ok);
    start->setProperty("styleHint", QStringLiteral("activeButton"));
    // The button was styled before it had its styleHint, so the style has to be applied anew for
    // rules on that property to match.
    start->style()->unpolish(start);
    start->style()->polish(start);
    ui->tabWidget->tabBar()->setExpanding(true);
    Workaround::Ui::apply(this);

    presetProvider = new Export::PresetProvider(this);
    presetProvider->setComboBox(ui->preset);
    destinationProvider = new Export::DestinationProvider(this);
    destinationProvider->setComboBox(ui->destination);

    connect(presetProvider, &Export::PresetProvider::presetChanged, this, &ExportDialog::displayPresetSettings);
    connect(presetProvider, &Export::PresetProvider::presetChanged, this, [this] { showError(); });
    connect(ui->browse, &QPushButton::clicked, destinationProvider, &Export::DestinationProvider::browse);
    connect(ui->projectSettingsButton, &QToolButton::clicked, this, &ExportDialog::projectSettingsRequested);
    connect(ui->exportSettingsHelpButton, &QToolButton::clicked, this, &ExportDialog::showExportSettingsHelp);

    // createTabs connects the tab signal only at its end, so no tag is selected through it here;
    // retranslate selects the current tab's tag and also sets the button texts.
    createTabs();
    retranslate();
}

ExportDialog::~ExportDialog()
{
    // The providers work on combo boxes of the form, so they go before it. The record is a member
    // of this dialog and must be taken out of the message system before its memory goes.
    delete presetProvider;
    delete destinationProvider;
    delete ui;
    removeRecord();
}

void ExportDialog::createTabs()
{
    const std::vector<std::string> tags = presetProvider->tags();
    int current = -1;
    for (const std::string& tag : tags) {
        auto* page = new QWidget(this);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        // The tab text changes with the language, so the page keeps the untranslated tag for
        // displayTab and retranslate.
        page->setProperty("tag", Korrin::Util::Utf8ToQString(tag));
        const int index = ui->tabWidget->addTab(page, presetProvider->localizeTag(tag));
        if (tag == presetProvider->currentTag())
            current = index;
    }
    if (current >= 0)
        ui->tabWidget->setCurrentIndex(current);
    // Connected only now because the first addTab changes the current index: an earlier connection
    // would select the first tag and lose the provider's current one, which the loop compares
    // against.
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &ExportDialog::displayTab);
}

void ExportDialog::displayTab(int index)
{
    const QWidget* page = ui->tabWidget->widget(index);
    if (!page)
        return; // no group at all: there is nothing to choose from
    presetProvider->selectTag(Korrin::Util::QStringToUtf8(page->property("tag").toString()));
}

void ExportDialog::retranslate()
{
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        const QString tag = ui->tabWidget->widget(i)->property("tag").toString();
        ui->tabWidget->setTabText(i, presetProvider->localizeTag(Korrin::Util::QStringToUtf8(tag)));
    }
    // Selecting the same tag again lets the provider go through its selection once more after a
    // change of language.
    displayTab(ui->tabWidget->currentIndex());
    QPushButton* start = ui->exportButtonBox->button(QDialogButtonBox::Ok);
    start->setText(tr("Start"));
    start->setToolTip(tr("Start saving the project"));
    ui->exportButtonBox->button(QDialogButtonBox::Cancel)->setToolTip(tr("Get back to editing"));
}

void ExportDialog::changeEvent(QEvent* event)
{
    if (event->type() != QEvent::LanguageChange) {
        QDialog::changeEvent(event);
        return;
    }
    QWidget::changeEvent(event);
    ui->retranslateUi(this);
    // The zero timer puts this off until control is back in the event loop, after the form has set
    // its own texts; the button texts and tab names set by retranslate therefore come last.
    QTimer::singleShot(0, this, &ExportDialog::retranslate);
}

void ExportDialog::rescale()
{
    // The fixed-size constraint keeps the user from resizing the dialog, but it would also hold
    // back adjustSize. It is lifted for the new size and position, then set again.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    adjustSize();
    adjustPosition(parentWidget());
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void ExportDialog::showEvent(QShowEvent* event)
{
    rescale();
    QDialog::showEvent(event);
    // Both refreshes return at once while the dialog is hidden. Qt already counts the widget as
    // visible during its show event, so changes missed while hidden are caught up here.
    displayProjectSettings();
    displayPresetSettings();
}

const Timeline::Object* ExportDialog::timeline() const
{
    // The first known object is taken as the project's timeline; with none known the result is
    // null, which callers have to handle.
    const auto& known = Message::View<Timeline::Object>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

const Media::Video* ExportDialog::video() const
{
    const auto& known = Message::View<Media::Video>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

const Media::Audio* ExportDialog::audio() const
{
    const auto& known = Message::View<Media::Audio>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

void ExportDialog::displayProjectSettings()
{
    if (!isVisible())
        return;
    ui->projectSettings->setText(Format::projectSettings(video(), audio()));
}

void ExportDialog::displayPresetSettings()
{
    if (!isVisible())
        return;
    const Media::Video* video = this->video();
    const Media::Audio* audio = this->audio();
    ui->exportSettingsHelpButton->setVisible(presetProvider->presetHasSAISettings());
    Korrin::ClientAPI::BitrateRange range = presetProvider->bitrate(video);
    // Video and audio rates are added, so the estimate below covers the whole file.
    range += presetProvider->bitrate(audio);
    const bool hasVideo = presetProvider->videoExists(video);
    const bool hasAudio = presetProvider->audioExists(audio);
    Korrin::Conf::FrameInfo frame;
    if (hasVideo)
        frame = presetProvider->frameInfo(video);
    if (hasVideo && hasAudio)
        ui->exportSettings->setText(Format::projectSettings(frame, presetProvider->sampleInfo(audio)));
    else if (hasVideo)
        ui->exportSettings->setText(Format::videoSettings(frame));
    else if (hasAudio)
        ui->exportSettings->setText(Format::audioSettings(presetProvider->sampleInfo(audio), range.min, range.max));

    const Timeline::Object* project = timeline();
    const Composition::Range* whole = project && project->composition ? project->composition->range : nullptr;
    // Integer division drops a started second: 90,500 gives 90. At a rate of 8,000,000 bits per
    // second the size is then 8,000,000 * 90 / 8 = 90,000,000 bytes. Without a composition range
    // it is 0. Equal bounds are shown as one size.
    const long long seconds = whole ? (whole->to - whole->from) / 1000 : 0;
    const long long low = range.min * seconds / 8;
    const long long high = range.max * seconds / 8;
    ui->fileSize->setText(low == high ? sizeText(high) : QStringLiteral("%1 - %2").arg(sizeText(low), sizeText(high)));

    // The texts above are shown in any case, but the record is written only while it is
    // registered: before exec or after the timeline is removed there is nothing to update.
    if (!exportStateIsOwned(&exportState))
        return;
    const auto preset = presetProvider->preset();
    auto chain = exportStateChange(&exportState);
    Record& record = *chain.value;
    // The record takes the upper bound of the estimate. Without a preset its ids become empty, and
    // without video its width and height become 0, so no value of an earlier preset stays behind.
    record.estimatedSize = high;
    record.presetId = preset ? preset->GetId() : std::string();
    record.formatId
        = preset ? preset->GetFormat()[Korrin::Conf::IFormatFile::TAG_CONTAINER].GetString() : std::string();
    record.videoCodecId
        = preset ? codecOf(*preset, IPreset::STREAM_TYPE_VIDEO, IPreset::KEY_FILTER_VIDEO_CODEC) : std::string();
    record.audioCodecId
        = preset ? codecOf(*preset, IPreset::STREAM_TYPE_AUDIO, IPreset::KEY_FILTER_AUDIO_CODEC) : std::string();
    record.width = hasVideo ? int(frame.width) : 0;
    record.height = hasVideo ? int(frame.height) : 0;
}

void ExportDialog::showError(QString text)
{
    ui->error->setText(text);
    // An empty text hides the line altogether.
    ui->error->setVisible(!text.isEmpty());
}

void ExportDialog::showExportSettingsHelp()
{
    QToolTip::showText(QCursor::pos(),
        tr("Your video will be saved with the same parameters as set for your project.\nIf you want to use other "
           "settings for your video adjust the project settings."),
        ui->exportSettingsHelpButton);
}

void ExportDialog::setProjectName(QString name)
{
    // The name is set only while the dialog is hidden, so that a name the user is typing is not
    // replaced.
    if (!isVisible())
        ui->name->setText(name);
}

void ExportDialog::updateSettings()
{
    destinationProvider->load();
}

void ExportDialog::removeRecord()
{
    // The ownership test makes a repeated call harmless. exec, timelineRemoved and the destructor
    // all come through here, in varying order.
    if (exportStateIsOwned(&exportState))
        Message::View<Record>::doRemove(&exportState);
}

int ExportDialog::exec()
{
    showError();
    // A record left from the last run is removed before it is overwritten and added again. It has
    // to be registered before QDialog::exec, whose show event fills in the preset's values.
    removeRecord();
    exportState = Record();
    exportState.target = timeline();
    Message::View<Record>::doAdd(&exportState, true);
    return QDialog::exec();
}

void ExportDialog::timelineRemoved()
{
    // The record points to the timeline as its target, so it must not outlast it.
    removeRecord();
}

void ExportDialog::videoChanged()
{
    displayProjectSettings();
    displayPresetSettings();
}

void ExportDialog::audioChanged()
{
    displayProjectSettings();
    displayPresetSettings();
}

QString ExportDialog::validate(const QString& name, const QString& path)
{
    // The tests run from cheap to costly and the first failure decides the message. An empty
    // result means that the export may start.
    if (name.isEmpty())
        return tr("Output name can not be empty");
    // The name is one file name: a folder part or a dot folder would write outside the chosen folder.
    if (name.contains('/') || name == QLatin1String(".") || name == QLatin1String(".."))
        return tr("Unsupported symbols");
    if (path.isEmpty())
        return tr("Output path can not be empty");
    // This step touches the disk and may make folders, so it comes after the tests of the texts.
    const QString folderError = destinationProvider->createPath();
    if (!folderError.isEmpty())
        return folderError;
    // accept uses the preset without a test of its own and relies on this one.
    if (!presetProvider->preset())
        return tr("No preset selected");
    const Timeline::Object* project = timeline();
    // One clip of type 2 is enough to allow a preset without video. Without such a clip, or
    // without a timeline, the preset has to offer video.
    bool audioClip = false;
    if (project) {
        for (const auto& entry : project->clips)
            audioClip = audioClip || (entry.first && int(entry.first->type) == 2);
    }
    if (!audioClip && !presetProvider->videoExists(video()))
        return tr("Cannot export project without audio to the audio only format");
    return QString();
}

QStringList ExportDialog::unreadableFiles() const
{
    QStringList paths;
    const Timeline::Object* project = timeline();
    if (!project)
        return paths;
    for (const auto& entry : project->clips) {
        const Timeline::Clip* clip = entry.first;
        // Clips without a file or a path have nothing to name and are skipped.
        if (!clip || !clip->file || !clip->file->path)
            continue;
        const QString path = *clip->file->path;
        // A file counts as unreadable when its clip is broken, when it is marked as failed, or
        // when it is gone from the disk now.
        if (clip->broken || clip->file->isFailed || !QFileInfo::exists(path))
            paths << path;
    }
    paths.sort();
    // Several clips may use one file, which is to be named once in the warning.
    paths.removeDuplicates();
    return paths;
}

void ExportDialog::accept()
{
    const QString name = ui->name->text();
    const QString path = destinationProvider->path();
    const QString message = validate(name, path);
    // The message may carry a folder the user typed: it goes into the rich-text line as text.
    showError(message.isEmpty() ? QString() : ui->error->property("format").toString().arg(message.toHtmlEscaped()));
    if (!message.isEmpty())
        return;

    const auto preset = presetProvider->preset();
    // One arg call takes all four parts, so a %1 within the folder or the name stays plain text.
    // The name "trip" with the extension "mp4" ends in "trip.mp4".
    const QString output = Filesystem::cleanPath(
        QStringLiteral("%1%2%3.%4")
            .arg(path, QString(QDir::separator()), name, Korrin::Util::Utf8ToQString(preset->GetExtension())));
    const QString fileName = QFileInfo(output).fileName();
    // The movie is made without what these files hold: the user hears which before it starts.
    const QStringList unreadable = unreadableFiles();
    // This only warns; the export goes on afterwards. The paths are escaped because the message is
    // joined with HTML line breaks.
    if (!unreadable.isEmpty()) {
        QStringList escaped;
        for (const QString& each : unreadable)
            escaped << each.toHtmlEscaped();
        Dialog::showWarning(QCoreApplication::translate("QObject", "Can't open files"),
            QCoreApplication::translate(
                "QObject", "The input file is corrupted or missing from the specified location.")
                + QLatin1String("<br>") + escaped.join(QLatin1String("<br>")));
    }
    // Refusing to overwrite leads back to the name field with the dialog still open and nothing
    // committed.
    if (QFileInfo::exists(output) && !Dialog::alertOverwrite(fileName)) {
        ui->name->setFocus();
        return;
    }
    // The choices are stored before the export runs, so they are remembered even if it is
    // cancelled or fails.
    destinationProvider->commit();
    presetProvider->commit();

    // The export's streams, decoders and encoders go with the progress dialog, before the result is shown: the
    // result may stay open for as long as the user leaves it, and the export of a large project holds a great deal.
    struct Outcome
    {
        bool accepted = false;
        bool succeeded = false;
        bool written = false;
        QString error;
    } outcome;
    {
        // The progress dialog lives only in this block. Its results are copied into outcome before
        // it is destroyed, and the code below uses nothing else of it.
        TranscodingDialog progress(&exportState, this);
        Export::Transcoder::Data data;
        const Timeline::Object* project = timeline();
        data.composition = project ? project->composition : nullptr;
        data.outputPath = output;
        data.presetProvider = presetProvider;
        progress.start(data);
        outcome = Outcome { progress.result() == QDialog::Accepted, progress.isSucceeded(), progress.outputWritten(),
            progress.errorMessage() };
    }

    // Cancelled or failed: a file the export began to write is half a movie; one it never opened is left as it was.
    const bool cancelled = !outcome.accepted && outcome.succeeded;
    // Cancelled means not accepted although no failure was reported; a failure is not accounted as
    // a cancel and still reaches the result dialog. The written flag matters when the user agreed
    // to overwrite: if the export never opened the file, the old movie stays.
    if ((cancelled || !outcome.succeeded) && outcome.written)
        QFile::remove(output);
    if (cancelled)
        return;
    ExportResultDialog result(this);
    result.setResult(outcome.succeeded ? ExportResultDialog::Success : ExportResultDialog::Failure);
    result.setErrorDescription(outcome.error);
    result.setOutputFileName(fileName);
    if (result.exec() == QDialog::Accepted && result.openDirectorySelected())
        Filesystem::showFile(output);
    // Only a success closes the dialog. After a failure it stays open with the user's choices,
    // ready for another try.
    if (outcome.succeeded)
        QDialog::accept();
}

#include "moc_ExportDialog.cpp"
