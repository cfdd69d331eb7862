// A user's session with the whole program, by mouse and keyboard on the X server: import two movies, a picture and a
// sound, chosen at once, split a clip at the playhead, put a cross-fade from the transition collection on the
// timeline, move a clip by dragging it, trim it by its end handle, record a voice-over from the generated audio input,
// drop a title from the title collection, edit its text over the player and shorten it by its end handle, play a
// second, save, quit, start again, reopen the project it saved from the recent projects and export it through the
// project-size MP4 preset. After the steps the project, as the program's autosave or saved file holds it, shows what
// they did; the exported movie is probed for its streams, the cross-fade, the title and the voice-over. Pictures of
// the screen after the import, the title edit and the export go to the test artefacts.
#include "Layout.h"
#include "Media.h"
#include "Pictures.h"
#include "Probe.h"
#include "Steps.h"

#include "MediaFixtures.h"

#include "Timeline/TrackType.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace EndToEnd {
namespace {

QString picture(const char* name)
{
    return QString::fromStdString(MediaFixtures::Generate(
        name, { "-f", "lavfi", "-i", "color=c=red:size=320x240", "-frames:v", "1", "-pix_fmt", "rgb24" }));
}

// A 16-bit WAV tone of `hz`, `seconds` long.
QString sound(const char* name, int hz, int seconds)
{
    return QString::fromStdString(MediaFixtures::Generate(name,
        { "-f", "lavfi", "-i", QString("sine=frequency=%1:sample_rate=44100:duration=%2").arg(hz).arg(seconds), "-c:a",
            "pcm_s16le" }));
}

bool hasKind(const ProjectRecord& project, const QString& kind)
{
    return std::any_of(project.clips.begin(), project.clips.end(),
        [&](const ClipRecord& c) { return c.transition && c.transitionKind == kind && c.transitionDuration > 0; });
}

// Where the first clip of `file` on the video track starts; -1 when there is none.
long long startOf(const ProjectRecord& project, const QString& file)
{
    const std::vector<ClipRecord> clips = project.of(Timeline::VideoTrack, file);
    return clips.empty() ? -1 : clips.front().start;
}

bool hasTitle(const ProjectRecord& project)
{
    return project.firstTitle() != nullptr;
}

bool recorded(const ProjectRecord& project)
{
    return std::any_of(project.clips.begin(), project.clips.end(), [](const ClipRecord& c) {
        return c.file.contains("/Recorded Audio/") && c.duration >= 1000 && QFile::exists(c.file);
    });
}

bool edited(const ProjectRecord& project)
{
    return std::any_of(project.clips.begin(), project.clips.end(),
        [](const ClipRecord& c) { return c.title && c.titleText.contains("Hello Splicerly"); });
}

// A media file's sound, mono 16-bit at 44.1 kHz as the ffmpeg command decodes it; empty when it cannot.
std::vector<qint16> decodedSound(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
        { "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1", "-ar", "44100", "-f", "s16le", "-" });
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    std::vector<qint16> samples(size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// The share of the sound's power in the 100 ms from `ms` that lies at `hz`: 1 for that tone alone, 0 where it is
// missing (the Goertzel filter).
double toneShare(const std::vector<qint16>& sound, long long ms, double hz)
{
    const size_t length = 4410;
    const size_t from = size_t(ms * 441 / 10);
    if (from + length > sound.size())
        return 0;
    const double coefficient = 2 * std::cos(2 * M_PI * hz / 44100.0);
    double previous = 0;
    double beforePrevious = 0;
    double energy = 0;
    for (size_t i = from; i < from + length; ++i) {
        const double x = sound[i];
        energy += x * x;
        const double next = x + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = next;
    }
    const double power
        = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    return energy > 0 ? 2 * power / (double(length) * energy) : 0;
}

// The largest share of `hz` in any 100 ms of the sound from `from` to `to` (ms).
double strongestTone(const std::vector<qint16>& sound, long long from, long long to, double hz)
{
    double strongest = 0;
    for (long long ms = from; ms + 100 <= to; ms += 100)
        strongest = std::max(strongest, toneShare(sound, ms, hz));
    return strongest;
}

// The log's warnings and errors (glog's W and E lines).
QString warnings(const QString& log)
{
    QStringList lines;
    for (const QString& line : log.split('\n'))
        if (line.startsWith('W') || line.startsWith('E'))
            lines << line;
    return lines.join('\n');
}

// The picture with each pixel halfway between those of `a` and `b`.
QImage mean(const QImage& a, const QImage& b)
{
    QImage result = a.convertToFormat(QImage::Format_RGB888);
    const QImage other = b.convertToFormat(QImage::Format_RGB888);
    for (int row = 0; row < result.height(); ++row) {
        uchar* p = result.scanLine(row);
        const uchar* q = other.constScanLine(row);
        for (int i = 0; i < result.width() * 3; ++i)
            p[i] = uchar((int(p[i]) + int(q[i]) + 1) / 2);
    }
    return result;
}

// The mean colour of the pixels far from the picture's most common colour (its background).
QRgb standingOut(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & 0xFFE0E0E0];
    const QRgb background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
    })->first;
    long long sums[3] = {};
    long long count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background))
                    + std::abs(qBlue(p) - qBlue(background))
                > 150) {
                sums[0] += qRed(p);
                sums[1] += qGreen(p);
                sums[2] += qBlue(p);
                ++count;
            }
        }
    return count == 0 ? background : qRgb(int(sums[0] / count), int(sums[1] / count), int(sums[2] / count));
}

// The share of the picture's pixels near `colour`.
double share(const QImage& image, QRgb colour)
{
    long long near = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            near += std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour))
                    + std::abs(qBlue(p) - qBlue(colour))
                < 60;
        }
    return double(near) / (double(image.width()) * image.height());
}

// The end of the project's last clip, in ms.
long long lengthOf(const ProjectRecord& project)
{
    long long end = 0;
    for (const ClipRecord& c : project.clips)
        end = std::max(end, c.start + c.duration);
    return end;
}

// Checks the movie exported from `project`: its length, streams and codecs as the project-size MP4 preset says, a
// picture inside the cross-fade a blend of the pictures on its two sides, the title over its range only, and the
// voice-over's tone in the sound where it was recorded.
void checkMovie(const QString& path, const ProjectRecord& project, const QString& picture, const QString& log)
{
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    const ExportTest::Probe probed = ExportTest::probe(path);
    ASSERT_TRUE(probed.ok) << path.toStdString();
    const double seconds = lengthOf(project) / 1000.0;
    EXPECT_NEAR(probed.duration, seconds, 0.15) << project;
    ASSERT_EQ(probed.streams.size(), 2u);
    const ExportTest::ProbedStream* video = probed.stream("video");
    const ExportTest::ProbedStream* audio = probed.stream("audio");
    ASSERT_TRUE(video && audio);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(video->width, project.width);
    EXPECT_EQ(video->height, project.height);
    EXPECT_EQ(audio->codec, "aac");
    EXPECT_NEAR(audio->duration, seconds, 0.15);

    // The cross-fade: the picture halfway through it against those just before and after it.
    const ClipRecord* faded = nullptr;
    for (const ClipRecord& c : project.clips)
        if (c.track == Timeline::VideoTrack && c.transition)
            faded = &c;
    ASSERT_TRUE(faded) << project;
    const long long fadeEnd = faded->start + faded->duration;
    const long long fadeStart = fadeEnd - faded->transitionDuration;
    // The title, and the picture before it.
    const ClipRecord* title = project.firstTitle();
    ASSERT_TRUE(title) << project;
    const std::vector<ClipRecord> pictures = project.of(Timeline::VideoTrack, picture);
    ASSERT_EQ(pictures.size(), 1u) << project;
    ASSERT_LE(pictures.front().start + pictures.front().duration, title->start) << project;
    const QSize size(320, 180);
    ASSERT_LT(title->start + title->duration, fadeStart - 200) << project;
    // In time order: the picture, the title, before, inside and after the cross-fade.
    const std::vector<long long> times = { pictures.front().start + 500, title->start + title->duration / 2,
        fadeStart - 200, (fadeStart + fadeEnd) / 2, fadeEnd + 200 };
    const std::vector<QImage> frames = ExportTest::decodedPictures(path, times, size);
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_FALSE(frames[i].isNull()) << "no picture at " << times[i];
    const double toBlend = ExportTest::psnr(frames[3], mean(frames[2], frames[4]));
    EXPECT_GT(toBlend, ExportTest::psnr(frames[3], frames[2]) + 3) << "at " << times[3];
    EXPECT_GT(toBlend, ExportTest::psnr(frames[3], frames[4]) + 3) << "at " << times[3];

    // The title's colour: what stands out of its picture's background, and nowhere in the picture before it.
    const QRgb text = standingOut(frames[1]);
    EXPECT_GT(share(frames[1], text), 0.002) << "title " << std::hex << text;
    EXPECT_LT(share(frames[0], text), 0.0005) << "title " << std::hex << text;

    // The voice-over's tone, within the recording and not before it. The take plays at the speed it was spoken at,
    // whatever the preview did meanwhile: as long as its file, to a few milliseconds, and at the tone recorded.
    const std::vector<qint16> sound = decodedSound(path);
    const ClipRecord* voice = nullptr;
    for (const ClipRecord& c : project.clips)
        if (c.file.contains("/Recorded Audio/"))
            voice = &c;
    ASSERT_TRUE(voice) << project;
    const std::vector<qint16> take = decodedSound(voice->file);
    const double takeMs = double(take.size()) / 44.1;
    EXPECT_NEAR(double(voice->duration), takeMs, 5) << "the take's length on the timeline\n" << project;
    EXPECT_GT(strongestTone(take, 0, (long long)takeMs, 880), 0.9) << "the recording itself";
    EXPECT_GT(strongestTone(sound, voice->start, voice->start + voice->duration, 880), 0.2)
        << "a take of " << takeMs << " ms\n"
        << project << "\n"
        << warnings(log).toStdString();
    EXPECT_LT(toneShare(sound, 500, 880), 0.05);
}

TEST(Session, FromImportToExportingTheReopenedProject)
{
    Session session;
    session.setVariable("SPLICERLY_AUDIO_INPUT", sound("e2e-voice.wav", 880, 8));
    const QString one = session.path("work/one.mp4");
    const QString two = session.path("work/two.mp4");
    const QString red = session.path("work/red.png");
    const QString tone = session.path("work/tone.wav");
    ASSERT_TRUE(QFile::copy(movie("e2e-testsrc.mp4", "testsrc", 2), one));
    ASSERT_TRUE(QFile::copy(movie("e2e-smptebars.mp4", "smptebars", 2), two));
    ASSERT_TRUE(QFile::copy(picture("e2e-red.png"), red));
    ASSERT_TRUE(QFile::copy(sound("e2e-tone.wav", 1000, 2), tone));
    const QString autosave = session.projectsFolder() + "/autosave.zvrj";

    session.start();
    QString window = session.waitForWindow(kMainWindow + "New Project");
    ASSERT_FALSE(window.isEmpty()) << session.log().toStdString();
    // The first project is made half a second after the window first paints: meanwhile the first Add Media dialog
    // is open, and the files come after it.

    // Import: each movie's picture and sound, the picture and the sound on the timeline.
    // All four chosen at once in the dialog.
    ASSERT_TRUE(addFiles(session, window, { one, two, red, tone }));
    ProjectRecord project = waitForProject(autosave, [&](const ProjectRecord& p) {
        return p.count(Timeline::VideoTrack, one) == 1 && p.count(Timeline::VideoAudioTrack, one) == 1
            && p.count(Timeline::VideoTrack, two) == 1 && p.count(Timeline::VideoAudioTrack, two) == 1
            && p.count(Timeline::VideoTrack, red) == 1 && p.of(Timeline::VideoTrack, red).front().duration > 0
            && p.clips.size() == 6;
    });
    ASSERT_EQ(project.clips.size(), 6u) << project;
    EXPECT_TRUE(project.count(Timeline::FreeAudioTrack, tone) + project.count(Timeline::LinkedAudioTrack, tone) == 1)
        << project;
    session.screenshot("e2e-session-import");

    // Split: a click on the first movie a second into it selects it and puts the playhead there; the split cuts it.
    session.click(Layout::x(1.0), Layout::videoTrack);
    session.keys(window, { "ctrl+b" });

    // Cross-fade: from the fade category of the transition collection onto the cut between the first and the
    // second movie. One autosave shows both the split and the cross-fade.
    session.click(Layout::transitionsPage[0], Layout::transitionsPage[1]);
    session.click(Layout::fadeCategory[0], Layout::fadeCategory[1]);
    session.drag(Layout::firstItem[0], Layout::firstItem[1], Layout::x(2.0), Layout::videoTrack);
    project = waitForProject(autosave,
        [&](const ProjectRecord& p) { return p.count(Timeline::VideoTrack, one) == 2 && hasKind(p, "Crossfade"); });
    ASSERT_EQ(project.count(Timeline::VideoTrack, one), 2) << project;
    {
        const std::vector<ClipRecord> pieces = project.of(Timeline::VideoTrack, one);
        EXPECT_NEAR(pieces[1].start, 1000, 400) << project;
        EXPECT_NEAR(pieces[0].duration + pieces[1].duration, 2000, 100) << project;
    }
    ASSERT_TRUE(hasKind(project, "Crossfade")) << project;

    // Move: the picture, last on the video track, dragged to the front.
    const long long pictureStart = startOf(project, red);
    ASSERT_GT(pictureStart, 0) << project;
    session.drag(Layout::x(pictureStart / 1000.0 + 1.0), Layout::videoTrack, Layout::x(0.1), Layout::videoTrack);
    project = waitForProject(autosave, [&](const ProjectRecord& p) {
        const long long start = startOf(p, red);
        return start >= 0 && start < pictureStart;
    });
    EXPECT_GE(startOf(project, red), 0) << project;
    EXPECT_LT(startOf(project, red), pictureStart) << project;

    // Trim: the picture, selected by a click, shortened by a second by dragging its end handle to the left.
    const long long pictureLength = project.of(Timeline::VideoTrack, red).front().duration;
    const double pictureEnd = (startOf(project, red) + pictureLength) / 1000.0;
    // Layout::x() names the pixel after a time's edge: the picture's last pixel is two before the one of its end.
    session.click(Layout::x(pictureEnd - 0.5), Layout::videoTrack);
    session.drag(Layout::x(pictureEnd) - 2, Layout::videoTrack, Layout::x(pictureEnd - 1.0) - 2, Layout::videoTrack);
    const auto trimmed = [&](const ProjectRecord& p) {
        const std::vector<ClipRecord> pictures = p.of(Timeline::VideoTrack, red);
        return !pictures.empty() && pictures.front().duration < pictureLength - 500;
    };

    // Voice-over: two seconds recorded from the generated input (the tone) after the three-second count-down. The
    // take's file is made as recording begins, which a loaded machine may reach well after the count-down's three
    // seconds: the two seconds are counted from there.
    session.click(Layout::mediaPage[0], Layout::mediaPage[1]);
    session.click(Layout::recordAudio[0], Layout::recordAudio[1]);
    session.click(Layout::startRecording[0], Layout::startRecording[1]);
    const QString takes = session.path("Music");
    const auto begun
        = [&] { return QDirIterator(takes, { "*.wav" }, QDir::Files, QDirIterator::Subdirectories).hasNext(); };
    ASSERT_TRUE(waitFor(begun)) << "no take begun under " << takes.toStdString();
    QThread::msleep(2000);
    session.click(Layout::stopRecording[0], Layout::stopRecording[1]);
    // One autosave shows both the trim and the recording.
    project = waitForProject(autosave, [&](const ProjectRecord& p) { return trimmed(p) && recorded(p); });
    ASSERT_EQ(project.count(Timeline::VideoTrack, red), 1) << project;
    EXPECT_NEAR(project.of(Timeline::VideoTrack, red).front().duration, pictureLength - 1000, 150) << project;
    ASSERT_TRUE(recorded(project)) << project;

    // Title: the first preset of the title collection dropped on the video track.
    session.click(Layout::titlesPage[0], Layout::titlesPage[1]);
    session.drag(Layout::firstItem[0], Layout::firstItem[1], Layout::x(3.0), Layout::videoTrack);
    project = waitForProject(autosave, hasTitle);
    ASSERT_TRUE(hasTitle(project)) << project;

    // Title length: the title, selected by a click, shortened to two seconds by dragging its end handle to the left.
    session.drag(Layout::scrollBar[0], Layout::scrollBar[1], 0, Layout::scrollBar[1]);
    const double titleStart = project.firstTitle()->start / 1000.0;
    const long long titleLength = project.firstTitle()->duration;
    const double titleEnd = titleStart + titleLength / 1000.0;
    session.click(Layout::x(titleEnd - 0.5), Layout::titleTrack);
    session.drag(Layout::x(titleEnd) - 2, Layout::titleTrack, Layout::x(titleStart + 2.0) - 2, Layout::titleTrack);

    // Title text: a double click on the title opens its editor over the player, a double click on its first text
    // edits that text, and Apply puts it in the project. One autosave shows both the length and the text.
    session.doubleClick(Layout::x(titleStart + 1.0), Layout::titleTrack);
    session.doubleClick(Layout::firstTitleText[0], Layout::firstTitleText[1]);
    session.keys(QString(), { "ctrl+a" });
    session.type(QString(), "Hello Splicerly");
    session.click(Layout::applyTitle[0], Layout::applyTitle[1]);
    project = waitForProject(
        autosave, [&](const ProjectRecord& p) { return edited(p) && p.firstTitle()->duration < titleLength - 500; });
    ASSERT_TRUE(edited(project)) << project;
    EXPECT_NEAR(project.firstTitle()->duration, 2000, 150) << project;
    session.screenshot("e2e-session-title");

    // Play a second, then save through the save dialog: the saved project is the last autosave.
    session.keys(window, { "space" });
    QThread::msleep(1000);
    session.keys(window, { "space" });
    const QString saved = session.path("work/session.zvrj");
    ASSERT_TRUE(saveProjectAs(session, window, "ctrl+s", saved)) << session.windows().join('\n').toStdString();
    const ProjectRecord savedProject = readProject(saved);
    EXPECT_EQ(savedProject.count(Timeline::VideoTrack, one), 2) << savedProject;
    EXPECT_TRUE(hasKind(savedProject, "Crossfade")) << savedProject;
    EXPECT_LT(startOf(savedProject, red), pictureStart) << savedProject;
    EXPECT_TRUE(recorded(savedProject)) << savedProject;
    EXPECT_TRUE(edited(savedProject)) << savedProject;
    session.keys(window, { "ctrl+q" });
    ASSERT_EQ(session.waitForExit(), 0) << session.log().toStdString();

    // Start again: a new project; the recent list holds the session, which opens as it was saved from the File
    // menu's Recent Projects.
    session.start();
    window = session.waitForWindow(kMainWindow + "New Project");
    ASSERT_FALSE(window.isEmpty()) << session.log().toStdString();
    EXPECT_EQ(session.recentProjects(), QStringList { saved });
    ASSERT_TRUE(openRecentProject(session, window, saved)) << session.windows().join('\n').toStdString();
    ASSERT_TRUE(saveProjectAs(session, window, "ctrl+shift+s", session.path("work/reopened.zvrj")));
    EXPECT_EQ(readProject(session.path("work/reopened.zvrj")), savedProject);

    // Export: the reopened project through the project-size MP4 preset.
    const QString folder = session.path("Movies");
    ASSERT_NO_FATAL_FAILURE(exportThroughDialog(
        session, window, "MP4 (H.264, AAC), project size", folder, "session", "e2e-session-export"));
    session.keys(window, { "ctrl+q" });
    EXPECT_EQ(session.waitForExit(), 0) << session.log().toStdString();

    checkMovie(folder + "/session.mp4", savedProject, red, session.log());
}

} // namespace
} // namespace EndToEnd
