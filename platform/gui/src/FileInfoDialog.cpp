/*
 * Builds a dialog that lists a file's name, its format and its video and audio properties as
 * selectable text. The constructor creates all rows with empty values and hides the video and
 * audio groups. Each setter turns its value into text and passes it to fill(), which writes the
 * label and reveals the group it belongs to, so a group that received no value stays hidden. The
 * setters can be called in any order, and a repeated call replaces the earlier text.
 */
#include "Korrin/Gui/FileInfoDialog.h"

#include "Korrin/Util/RateTexts.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace Korrin {
namespace Gui {
namespace {

// Serves durationText(), which is outside the class; inside the members the name tr finds the
// class's own static function first. The context must stay equal to the qualified class name, or
// the two would look up different translations.
QString tr(const char* text)
{
    return QCoreApplication::translate("Korrin::Gui::FileInfoDialog", text);
}

// A null QTime is not valid and reads "unknown". One hour, two minutes, three seconds and 45 ms
// read "01:02:03.045".
QString durationText(const QTime& duration)
{
    return duration.isValid() ? duration.toString(QStringLiteral("hh:mm:ss.zzz")) : tr("unknown");
}

} // namespace

FileInfoDialog::FileInfoDialog(const QString& fileName, QWidget* parent, bool closeButton)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FileInfoDialog"));
    setWindowTitle(tr("File information"));

    auto* layout = new QVBoxLayout(this);
    m_name = new QLabel(fileName, this);
    m_name->setObjectName(QStringLiteral("fileName"));
    m_name->setTextFormat(Qt::PlainText); // a file name is never markup
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_name);

    auto* fileForm = new QFormLayout;
    layout->addLayout(fileForm);
    m_format = addField(fileForm, "fileFormat", "Format:");

    m_video = new QGroupBox(tr("Video"), this);
    m_video->setObjectName(QStringLiteral("video"));
    auto* videoForm = new QFormLayout(m_video);
    m_videoCodec = addField(videoForm, "videoCodec", "Codec:");
    m_videoSize = addField(videoForm, "videoSize", "Frame size:");
    m_videoAspect = addField(videoForm, "videoAspect", "Pixel aspect:");
    m_videoDuration = addField(videoForm, "videoDuration", "Duration:");
    m_videoFrameRate = addField(videoForm, "videoFrameRate", "Frame rate:");
    m_videoBitRate = addField(videoForm, "videoBitRate", "Bit rate:");
    // An explicit hide outlasts the dialog's own show(), so the group stays out of sight until
    // fill() makes it visible.
    m_video->hide();
    layout->addWidget(m_video);

    m_audio = new QGroupBox(tr("Audio"), this);
    m_audio->setObjectName(QStringLiteral("audio"));
    auto* audioForm = new QFormLayout(m_audio);
    m_audioCodec = addField(audioForm, "audioCodec", "Codec:");
    m_audioChannels = addField(audioForm, "audioChannels", "Channels:");
    m_audioDuration = addField(audioForm, "audioDuration", "Duration:");
    m_audioSampleRate = addField(audioForm, "audioSampleRate", "Sample rate:");
    m_audioBitRate = addField(audioForm, "audioBitRate", "Bit rate:");
    m_audio->hide();
    layout->addWidget(m_audio);

    if (closeButton) {
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
        // Close has the reject role, so the box emits rejected() and not accepted().
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }
    // Keeps the dialog at its size hint: it grows by itself when a group is revealed later, and
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The new label starts as a child of the dialog, but adding the row moves it under the widget that
// owns the form. That is why hiding a group also hides its rows.
QLabel* FileInfoDialog::addField(QFormLayout* layout, const char* objectName, const char* label)
{
    auto* field = new QLabel(this);
    field->setObjectName(QString::fromLatin1(objectName));
    // The default format guesses, and would render a value that looks like HTML as markup.
    field->setTextFormat(Qt::PlainText);
    field->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addRow(tr(label), field);
    return field;
}

// A null section marks a row outside both groups, such as the file format. An empty text still
// reveals the section.
void FileInfoDialog::fill(QLabel* field, QGroupBox* section, const QString& text)
{
    field->setText(text);
    if (section)
        section->setVisible(true);
}

void FileInfoDialog::setFileFormatName(const QString& name)
{
    fill(m_format, nullptr, name);
}

void FileInfoDialog::setVideoCodecName(const QString& name)
{
    fill(m_videoCodec, m_video, name);
}

void FileInfoDialog::setVideoGeometry(const QSize& size)
{
    // A size of 1920 by 1080 reads "1920x1080", without the locale's digit grouping.
    fill(m_videoSize, m_video, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
}

void FileInfoDialog::setVideoAspectRatio(const QSize& ratio)
{
    fill(m_videoAspect, m_video, QStringLiteral("%1:%2").arg(ratio.width()).arg(ratio.height()));
}

void FileInfoDialog::setVideoDuration(const QTime& duration)
{
    fill(m_videoDuration, m_video, durationText(duration));
}

void FileInfoDialog::setVideoFrameRate(double framesPerSecond)
{
    // Five significant digits without trailing zeros: 23.976024 reads 23.976 and 25.0 reads 25,
    // with the decimal sign of the default locale.
    fill(m_videoFrameRate, m_video, tr("%1 fps").arg(QLocale().toString(framesPerSecond, 'g', 5)));
}

void FileInfoDialog::setVideoBitRate(qint64 bitsPerSecond)
{
    fill(m_videoBitRate, m_video, Util::FormatBitrate(bitsPerSecond));
}

void FileInfoDialog::setAudioCodecName(const QString& name)
{
    fill(m_audioCodec, m_audio, name);
}

void FileInfoDialog::setAudioChannelCount(int channels)
{
    fill(m_audioChannels, m_audio, QLocale().toString(channels));
}

void FileInfoDialog::setAudioDuration(const QTime& duration)
{
    // An invalid duration still reveals the audio group, with "unknown" as its text.
    fill(m_audioDuration, m_audio, durationText(duration));
}

void FileInfoDialog::setAudioSampleRate(qint64 hertz)
{
    fill(m_audioSampleRate, m_audio, Util::FormatSampleRate(hertz));
}

void FileInfoDialog::setAudioBitRate(qint64 bitsPerSecond)
{
    fill(m_audioBitRate, m_audio, Util::FormatBitrate(bitsPerSecond));
}

} // namespace Gui
} // namespace Korrin

#include "Korrin/Gui/moc_FileInfoDialog.cpp"
