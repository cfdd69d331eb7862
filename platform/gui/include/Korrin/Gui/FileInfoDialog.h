#pragma once

#include <QDialog>
#include <QSize>
#include <QTime>

class QFormLayout;
class QGroupBox;
class QLabel;

namespace Korrin {
namespace Gui {

// The information window of one media file: its container format and, each in its own section, the video and audio
// format of a track. A section shows only once one of its setters was called, so a file without audio shows no
// audio section. Rates are shown through the utility library's rate texts. With closeButton the window has a Close
// button; it is run with exec(). GUI thread only. Object names: the sections "video" and "audio", the value labels
// "fileName", "fileFormat", "videoCodec", "videoSize", "videoAspect", "videoDuration", "videoFrameRate",
// "videoBitRate", "audioCodec", "audioChannels", "audioDuration", "audioSampleRate", "audioBitRate".
class FileInfoDialog : public QDialog
{
    Q_OBJECT
public:
    FileInfoDialog(const QString& fileName, QWidget* parent, bool closeButton);

    void setFileFormatName(const QString& name);

    void setVideoCodecName(const QString& name);
    void setVideoGeometry(const QSize& size);
    void setVideoAspectRatio(const QSize& ratio);
    void setVideoDuration(const QTime& duration);
    void setVideoFrameRate(double framesPerSecond);
    void setVideoBitRate(qint64 bitsPerSecond);

    void setAudioCodecName(const QString& name);
    void setAudioChannelCount(int channels);
    void setAudioDuration(const QTime& duration);
    void setAudioSampleRate(qint64 hertz);
    void setAudioBitRate(qint64 bitsPerSecond);

private:
    QLabel* addField(QFormLayout* layout, const char* objectName, const char* label);
    void fill(QLabel* field, QGroupBox* section, const QString& text);

    QLabel* m_name = nullptr;
    QLabel* m_format = nullptr;
    QGroupBox* m_video = nullptr;
    QGroupBox* m_audio = nullptr;
    QLabel* m_videoCodec = nullptr;
    QLabel* m_videoSize = nullptr;
    QLabel* m_videoAspect = nullptr;
    QLabel* m_videoDuration = nullptr;
    QLabel* m_videoFrameRate = nullptr;
    QLabel* m_videoBitRate = nullptr;
    QLabel* m_audioCodec = nullptr;
    QLabel* m_audioChannels = nullptr;
    QLabel* m_audioDuration = nullptr;
    QLabel* m_audioSampleRate = nullptr;
    QLabel* m_audioBitRate = nullptr;
};

} // namespace Gui
} // namespace Korrin
