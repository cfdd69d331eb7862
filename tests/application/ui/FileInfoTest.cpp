// The file information window for real media made by the ffmpeg command: only the sections of present tracks are
// filled, from the first track of each kind.
#include "Dialog.h"
#include "MediaFixtures.h"
#include "ModalDriver.h"

#include "Media/File.h"
#include "Types/String.h"

#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/Conf/IFormat.h"

#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace DialogTest {
namespace {

using namespace Korrin;

// A media file record as the media side fills it after opening the file.
class OpenedFile
{
public:
    // Reads the real file and copies its properties into the record. The record points at members
    // of this object, so the object must outlive each use of it and must not be copied.
    explicit OpenedFile(const std::string& path)
    {
        m_path = QString::fromStdString(path);
        file.path = &m_path;
        const auto source = ClientAPI::OpenSource(ioPath(path));
        file.format = source->GetFormatFile()->GetProperty()[Conf::IFormatFile::TAG_CONTAINER].GetString();
        // The duration is divided down to milliseconds: a file of one second reports 1000000 and
        // is stored as 1000.
        const long long lengthMs = source->GetDuration() / 1000;
        for (int i = 0; i < source->GetStreamCount(); ++i) {
            const auto raw = source->GetStream(i);
            const Core::Property& tree = raw->GetFormatCodec()->GetProperty();
            // The type of the codec format decides the kind of track. A stream that is neither
            // video nor audio matches no branch and is left out of the record.
            if (auto video = boost::dynamic_pointer_cast<Conf::IFormatCodecVideo>(raw->GetFormatCodec())) {
                auto& track = m_videos.emplace_back();
                const Conf::FrameInfo info = video->GetFrameInfo();
                track.width = int(info.width);
                track.height = int(info.height);
                track.aspectX = int(info.aspectX);
                track.aspectY = int(info.aspectY);
                // The frame rate stays a fraction, so rates that are not whole numbers lose
                // nothing.
                track.frameRateN = int(tree[Conf::IFormatCodecVideo::TAG_FPS].GetRatio().num);
                track.frameRateD = int(tree[Conf::IFormatCodecVideo::TAG_FPS].GetRatio().den);
                track.codecId = tree[Conf::IFormatCodec::TAG_CODEC_ID].GetString();
                track.bitrate = int(tree[Conf::IFormatCodec::TAG_BITRATE].GetInt64());
                // Tracks get the length of the whole file, not one of their own.
                track.length = lengthMs;
                file.videoTracks.push_back(&track);
            } else if (auto audio = boost::dynamic_pointer_cast<Conf::IFormatCodecAudio>(raw->GetFormatCodec())) {
                auto& track = m_audios.emplace_back();
                track.channelLayout = audio->GetChannelLayout();
                track.sampleRate = int(tree[Conf::IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64());
                track.codecId = tree[Conf::IFormatCodec::TAG_CODEC_ID].GetString();
                track.bitrate = int(tree[Conf::IFormatCodec::TAG_BITRATE].GetInt64());
                track.length = lengthMs;
                file.audioTracks.push_back(&track);
            }
        }
    }

    Media::File file;

private:
    Types::String m_path;
    // A deque leaves its existing elements in place when one is added at the end. The track
    // pointers already stored in the record depend on this; a growing vector would leave them
    // dangling.
    std::deque<Media::File::Track::Video> m_videos;
    std::deque<Media::File::Track::Audio> m_audios;
};

// What the window showed: every value label by name, and which sections were there.
struct InfoShown
{
    // The key is the label's object name. The tests read it with at(), which throws for a missing
    // name, so a renamed label fails the test instead of passing as empty.
    std::map<QString, QString> fields;
    bool video = false;
    bool audio = false;
};

// The driver is set up before the window opens, because its callback has to read the labels while
// the dialog is still there and then close it. The callback writes into the local result by
// reference, so the result is complete once showFileInfo() returns.
InfoShown showInfo(const Media::File* file)
{
    InfoShown shown;
    ModalDriver driver([&](QDialog* dialog) {
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            // Labels without an object name are skipped; as they share the empty name, they would
            // overwrite each other in the map.
            if (!label->objectName().isEmpty())
                shown.fields[label->objectName()] = label->text();
        }
        // isHidden() tells whether the section itself was hidden, whereas isVisible() would also
        // depend on its parents being on screen.
        shown.video = !dialog->findChild<QGroupBox*>(QStringLiteral("video"))->isHidden();
        shown.audio = !dialog->findChild<QGroupBox*>(QStringLiteral("audio"))->isHidden();
        dialog->reject();
    });
    Dialog::showFileInfo(file);
    return shown;
}

// Adds a second input, one second of a two-channel tone at 48000 Hz. Codec options have to be
// appended after this, since ffmpeg applies options to the next file named, which must be the
// output.
QStringList withAudio(QStringList arguments)
{
    return arguments + MediaFixtures::Tone(48000, 2, 1.0);
}

TEST(FileInfo, AVideoOnlyFileFillsOnlyTheVideoSection)
{
    OpenedFile opened(MediaFixtures::Generate(
        "info-video.mp4", MediaFixtures::CodedVideo(320, 240, 25, 1.0) + QStringList { "-c:v", "mpeg4" }));
    const InfoShown shown = showInfo(&opened.file);
    EXPECT_TRUE(shown.video);
    EXPECT_FALSE(shown.audio);
    // The fixture's name carries its recipe's hash; the folder is not shown.
    EXPECT_TRUE(shown.fields.at("fileName").startsWith(QStringLiteral("info-video-")));
    EXPECT_FALSE(shown.fields.at("fileName").contains(QLatin1Char('/')));
    EXPECT_EQ(shown.fields.at("videoCodec"), QStringLiteral("mpeg4"));
    EXPECT_EQ(shown.fields.at("videoSize"), QStringLiteral("320x240"));
    EXPECT_EQ(shown.fields.at("videoAspect"), QStringLiteral("1:1"));
    // Only the start of the rate and of the duration is compared, leaving open how the window
    // writes the digits or units that follow.
    EXPECT_TRUE(shown.fields.at("videoFrameRate").startsWith(QStringLiteral("25")));
    EXPECT_TRUE(shown.fields.at("videoDuration").startsWith(QStringLiteral("00:00:01")));
    // The labels of the absent section still exist but stay empty, so hiding the section is not
    // all that is checked.
    EXPECT_TRUE(shown.fields.at("audioCodec").isEmpty());
}

TEST(FileInfo, AnAudioOnlyFileFillsOnlyTheAudioSection)
{
    OpenedFile opened(MediaFixtures::Generate("info-audio.wav", MediaFixtures::Tone(44100, 2, 1.0)));
    const InfoShown shown = showInfo(&opened.file);
    EXPECT_FALSE(shown.video);
    EXPECT_TRUE(shown.audio);
    EXPECT_EQ(shown.fields.at("audioCodec"), QStringLiteral("pcm_s16le"));
    EXPECT_EQ(shown.fields.at("audioChannels"), QStringLiteral("2"));
    // 44100 Hz is shown with its decimal as 44.1 kHz, while the 48000 Hz of the next test appears
    // as 48 kHz without one.
    EXPECT_EQ(shown.fields.at("audioSampleRate"), QStringLiteral("44.1 kHz"));
    EXPECT_TRUE(shown.fields.at("videoCodec").isEmpty());
}

TEST(FileInfo, AFileWithBothFillsBothSections)
{
    OpenedFile opened(MediaFixtures::Generate("info-both.mkv",
        withAudio(MediaFixtures::CodedVideo(160, 120, 10, 1.0)) + QStringList { "-c:v", "mpeg4", "-c:a", "mp2" }));
    const InfoShown shown = showInfo(&opened.file);
    EXPECT_TRUE(shown.video);
    EXPECT_TRUE(shown.audio);
    EXPECT_EQ(shown.fields.at("videoSize"), QStringLiteral("160x120"));
    EXPECT_EQ(shown.fields.at("audioSampleRate"), QStringLiteral("48 kHz"));
    EXPECT_EQ(shown.fields.at("audioChannels"), QStringLiteral("2"));
}

TEST(FileInfo, NoFileShowsNothing)
{
    bool shown = false;
    // If a window did open, this callback would note it and close it, so the test would fail
    // instead of waiting for input.
    ModalDriver driver([&](QDialog* dialog) {
        shown = true;
        dialog->reject();
    });
    Dialog::showFileInfo(nullptr);
    // Events still queued are handled before the check, so a window opened a little later would be
    // noticed too.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
}

} // namespace
} // namespace DialogTest
