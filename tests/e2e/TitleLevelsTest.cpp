// Titles on the rows of the titles track in the real program: where titles overlap in time, the title on the higher row
// is drawn over the one below. A group of titles dragged sideways with the mouse keeps every title on its row where
// nothing it meets forces a change, as the timeline shows and the project saves it; a project saved, exported, opened
// again in a new start and exported once more draws its overlapping titles alike in both movies.
#include "Layout.h"
#include "Media.h"
#include "Pictures.h"
#include "Pointer.h"
#include "Steps.h"

#include "Timeline/TrackType.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace EndToEnd {
namespace {

// A title of the title collection: the name by which the user finds it, and a text of its own by which its clip is
// known in the project.
struct Preset
{
    const char* name;
    const char* text;
};

const Preset kRibbon { "Ribbon The End", "The End" };
const Preset kFrame { "Frame", "TITLE TEXT" };
const Preset kOverlap { "Overlap", "Subtitle" };
const Preset kHeart { "Heart Label", "ALWAYS LOVE" };
const Preset kPresets[] = { kRibbon, kFrame, kOverlap, kHeart };

// The title clip of the preset; a record of no length when there is none.
ClipRecord titleOf(const ProjectRecord& project, const Preset& preset)
{
    for (const ClipRecord& clip : project.clips) {
        if (clip.title && clip.titleText.contains(preset.text))
            return clip;
    }
    return ClipRecord();
}

size_t indexOf(const Preset& preset)
{
    const auto found = std::find_if(
        std::begin(kPresets), std::end(kPresets), [&](const Preset& p) { return p.text == preset.text; });
    return size_t(found - std::begin(kPresets));
}

bool overlap(const ClipRecord& a, const ClipRecord& b)
{
    return a.start < b.start + b.duration && b.start < a.start + a.duration;
}

// The program started with a movie of `seconds` named at the start, its titles page shown.
struct TitleDesk
{
    explicit TitleDesk(double seconds)
    {
        const QByteArray name = "e2e-titles-" + QByteArray::number(seconds) + "s.mp4";
        EXPECT_TRUE(QFile::copy(movie(name.constData(), "smptebars", seconds), film));
        session.start({ "input_file", film });
        window = session.waitForWindow(kMainWindow);
        EXPECT_FALSE(window.isEmpty()) << session.log().toStdString();
        const ProjectRecord project = waitForProject(
            autosave, [&](const ProjectRecord& p) { return p.count(Timeline::VideoTrack, film) == 1; });
        EXPECT_EQ(project.count(Timeline::VideoTrack, film), 1) << project;
        session.click(Layout::titlesPage[0], Layout::titlesPage[1]);
    }

    // Drops the four presets in turn at the times: the first over the movie, where it lands on the titles track, the
    // next ones on the top row of that track; the autosave once it holds the last.
    ProjectRecord dropEach(const std::vector<double>& seconds)
    {
        ProjectRecord project;
        for (size_t i = 0; i < std::size(kPresets) && i < seconds.size(); ++i)
            project = drop(kPresets[i], seconds[i], i == 0 ? Layout::videoTrack : Layout::titleTrack);
        return project;
    }

    // Finds the preset by its name in the title collection and drags it onto the timeline at `seconds`, on the row at
    // `y`; the autosave once it holds the title.
    ProjectRecord drop(const Preset& preset, double seconds, int y)
    {
        session.click(Layout::titleFilter[0], Layout::titleFilter[1]);
        session.keys(QString(), { "ctrl+a" });
        session.type(QString(), preset.name);
        QThread::msleep(1000);
        session.drag(Layout::firstItem[0], Layout::firstItem[1], Layout::x(seconds), y);
        return waitForProject(autosave, [&](const ProjectRecord& p) { return titleOf(p, preset).duration > 0; });
    }

    Session session;
    const QString film = session.path("work/bars.mp4");
    const QString autosave = session.projectsFolder() + "/autosave.zvrj";
    QString window;
};

// Whether a pixel of the screen belongs to a title's item on the timeline: magenta, lighter when selected.
bool titleColoured(QRgb p)
{
    return qRed(p) > 120 && qRed(p) - qGreen(p) > 50 && qBlue(p) - qGreen(p) > 30;
}

// The middle of the first title item from the top of the timeline that the screen shows across the column at `x`;
// -1 when there is none. A column counts where most pixels around it are the item's: its text leaves gaps.
int itemMiddleAt(const QImage& screen, int x)
{
    const int top = 395;
    const int bottom = 650;
    int runStart = -1;
    for (int y = top; y <= bottom; ++y) {
        int coloured = 0;
        for (int dx = -3; dx <= 3; ++dx)
            coloured += titleColoured(screen.pixel(x + dx, y)) ? 1 : 0;
        const bool inside = coloured >= 3;
        if (inside && runStart < 0)
            runStart = y;
        if (!inside && runStart >= 0) {
            if (y - runStart >= 10)
                return (runStart + y - 1) / 2;
            runStart = -1;
        }
    }
    return -1;
}

// A time of the title, a quarter of a second from its ends, where no other title of the project stands; -1 when
// there is none.
double aloneAt(const ProjectRecord& project, const ClipRecord& title)
{
    for (long long ms = title.start + 250; ms < title.start + title.duration - 250; ms += 250) {
        const bool alone = std::none_of(project.clips.begin(), project.clips.end(), [&](const ClipRecord& c) {
            return c.title && !(c == title) && c.start - 250 <= ms && ms <= c.start + c.duration + 250;
        });
        if (alone)
            return ms / 1000.0;
    }
    return -1;
}

// Where the screen shows each preset's title: its x where it stands alone, and the middle of its row.
struct Spot
{
    int x = -1;
    int y = -1;
};

std::vector<Spot> spotsOf(const ProjectRecord& project, const QImage& screen)
{
    std::vector<Spot> spots;
    for (const Preset& preset : kPresets) {
        Spot spot;
        const double at = aloneAt(project, titleOf(project, preset));
        if (at >= 0 && !screen.isNull()) {
            spot.x = Layout::x(at);
            spot.y = itemMiddleAt(screen, spot.x);
        }
        spots.push_back(spot);
    }
    return spots;
}

// Titles on rows of the titles track, two of them overlapping: a group of two, clicked then Ctrl-clicked, dragged two
// seconds to the right by the one clicked last keeps every title's row, in the saved project and on the screen. In
// the first group the lower of the overlapping titles goes with a title that stands alone, in the second the upper
// one: each lands overlapping the other again.
TEST(TitleLevels, AGroupOfTitlesDraggedSidewaysKeepsEveryTitlesRow)
{
    TitleDesk desk(40);
    ProjectRecord project = desk.dropEach({ 0.6, 2.1, 14.0, 26.0 });
    for (const Preset& preset : kPresets)
        ASSERT_GT(titleOf(project, preset).duration, 0) << preset.name << "\n" << project;
    ASSERT_TRUE(overlap(titleOf(project, kRibbon), titleOf(project, kFrame))) << project;
    ASSERT_NE(titleOf(project, kRibbon).level, titleOf(project, kFrame).level) << project;

    struct Gesture
    {
        Preset clicked;
        Preset grabbed; // Ctrl-clicked, then dragged
    };
    const Gesture gestures[] = { { kFrame, kOverlap }, { kHeart, kRibbon } };
    int step = 0;
    for (const Gesture& gesture : gestures) {
        SCOPED_TRACE(std::string(gesture.clicked.name) + " and " + gesture.grabbed.name);
        ++step;
        const QImage screen = desk.session.grab();
        desk.session.screenshot(QString("title-levels-before-drag-%1").arg(step));
        const std::vector<Spot> before = spotsOf(project, screen);
        std::vector<ClipRecord> titles;
        for (const Preset& preset : kPresets)
            titles.push_back(titleOf(project, preset));
        const auto spotOf = [&](const Preset& preset) { return before[indexOf(preset)]; };
        const Spot one = spotOf(gesture.clicked);
        const Spot two = spotOf(gesture.grabbed);
        ASSERT_GE(one.y, 0) << "no title item on the screen at x " << one.x;
        ASSERT_GE(two.y, 0) << "no title item on the screen at x " << two.x;

        desk.session.click(one.x, one.y);
        xdotool({ "keydown", "ctrl", "mousemove", "--sync", QString::number(two.x), QString::number(two.y), "click",
            "1", "keyup", "ctrl" });
        QThread::msleep(500);
        press(two.x, two.y);
        moveOn(two.x, two.y, two.x + 40); // 2 s at 20 pixels a second
        letGo();
        const ClipRecord grabbed = titleOf(project, gesture.grabbed);
        const ProjectRecord moved = waitForProject(desk.autosave,
            [&](const ProjectRecord& p) { return titleOf(p, gesture.grabbed).start > grabbed.start + 1000; });
        const QImage after = desk.session.grab();
        desk.session.screenshot(QString("title-levels-after-drag-%1").arg(step));
        const std::vector<Spot> spots = spotsOf(moved, after);

        for (size_t i = 0; i < titles.size(); ++i) {
            const Preset& preset = kPresets[i];
            SCOPED_TRACE(preset.name);
            const ClipRecord now = titleOf(moved, preset);
            const bool dragged = preset.text == gesture.clicked.text || preset.text == gesture.grabbed.text;
            std::cout << "drag " << step << ": " << preset.name << " at " << titles[i].start << " ms on row "
                      << titles[i].level << " (screen y " << before[i].y << ") -> at " << now.start << " ms on row "
                      << now.level << " (screen y " << spots[i].y << ")" << std::endl;
            EXPECT_EQ(now.track, Timeline::TitleTrack) << moved;
            EXPECT_EQ(now.level, titles[i].level) << moved;
            EXPECT_NEAR(now.start, titles[i].start + (dragged ? 2000 : 0), dragged ? 100 : 0) << moved;
            // Rows stand 24 pixels apart; a selected item's outline and its text move the middle found by a few.
            EXPECT_NEAR(spots[i].y, before[i].y, 8) << "its row moved on the screen";
        }
        // The higher row is drawn above on the screen.
        const ClipRecord ribbon = titleOf(moved, kRibbon);
        const ClipRecord frame = titleOf(moved, kFrame);
        EXPECT_TRUE(overlap(ribbon, frame)) << moved;
        EXPECT_EQ(ribbon.level > frame.level, spots[indexOf(kRibbon)].y < spots[indexOf(kFrame)].y) << moved;
        project = moved;
    }
}

// A short checksum of a picture's pixels, for the log.
QString checksum(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (int row = 0; row < rgb.height(); ++row)
        hash.addData(reinterpret_cast<const char*>(rgb.constScanLine(row)), rgb.width() * 3);
    return QString::fromLatin1(hash.result().toHex().left(12));
}

// Four titles on four rows overlapping in time over a movie: the project saved and exported, the program ended, the
// project named at a new start and exported again with no edit. Where the titles overlap the two movies show the same
// pictures: the titles are drawn in the order of their rows both times, not in the order the program happened to make
// them in.
TEST(TitleLevels, OverlappingTitlesAreDrawnAlikeBeforeAndAfterTheProjectIsOpenedAgain)
{
    TitleDesk desk(10);
    // Each title dropped on the top row where it overlaps the others gets a row of its own.
    const ProjectRecord dropped = desk.dropEach({ 0.6, 2.1, 4.05, 8.1 });
    const std::vector<long long> times = { 8900, 9800 };
    std::set<int> levels;
    for (const Preset& preset : kPresets) {
        const ClipRecord title = titleOf(dropped, preset);
        std::cout << preset.name << " at " << title.start << " ms for " << title.duration << " ms on row "
                  << title.level << std::endl;
        levels.insert(title.level);
        for (const long long ms : times)
            ASSERT_TRUE(title.start <= ms && ms < title.start + title.duration) << preset.name << dropped;
    }
    ASSERT_EQ(levels.size(), 4u) << dropped;

    const QString project = desk.session.path("work/p.zvrj");
    ASSERT_TRUE(saveProjectAs(desk.session, desk.window, "ctrl+s", project))
        << desk.session.windows().join('\n').toStdString();
    const QString folder = desk.session.path("Movies");
    // Eighteen seconds of 720p with four titles took over 90 s in a sanitized build beside two other such tests.
    const int exportMs = 300000;
    ASSERT_NO_FATAL_FAILURE(exportThroughDialog(
        desk.session, desk.window, kProjectSizeMp4, folder, "first", "title-levels-first-export", exportMs));
    desk.session.keys(desk.window, { "ctrl+q" });
    ASSERT_EQ(desk.session.waitForExit(), 0) << desk.session.log().toStdString();

    desk.session.start({ project });
    const QString window = desk.session.waitForWindow(kMainWindow + "p");
    ASSERT_FALSE(window.isEmpty()) << desk.session.windows().join('\n').toStdString();
    // The movie of the project is read again before its clip shows.
    QThread::msleep(5000);
    ASSERT_NO_FATAL_FAILURE(exportThroughDialog(
        desk.session, window, kProjectSizeMp4, folder, "second", "title-levels-second-export", exportMs));
    desk.session.keys(window, { "ctrl+q" });
    EXPECT_EQ(desk.session.waitForExit(), 0) << desk.session.log().toStdString();

    const QSize size(dropped.width, dropped.height);
    const std::vector<QImage> first = ExportTest::decodedPictures(folder + "/first.mp4", times, size);
    const std::vector<QImage> second = ExportTest::decodedPictures(folder + "/second.mp4", times, size);
    for (size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(std::to_string(times[i]) + " ms");
        ASSERT_FALSE(first[i].isNull());
        ASSERT_FALSE(second[i].isNull());
        for (const auto& [name, picture] : { std::make_pair("first", first[i]), std::make_pair("second", second[i]) })
            picture.save(QString(ARTEFACTS_DIR "/title-levels-%1-export-%2ms.png").arg(name).arg(times[i]));
        const double psnr = ExportTest::psnr(first[i], second[i]);
        std::cout << "at " << times[i] << " ms: first " << checksum(first[i]).toStdString() << ", second "
                  << checksum(second[i]).toStdString() << ", PSNR " << psnr << " dB" << std::endl;
        // Equal pictures give an infinite ratio; two titles drawn the other way round where they cross gave 16 to 23
        // dB.
        EXPECT_GT(psnr, 40);
    }
    // Where the ribbon, on the top row, crosses the heart, on the bottom row, the ribbon's white band shows; the heart
    // drawn over it tints it red.
    const QRect band(420, 395, 60, 25);
    for (const QImage& picture : { first.back(), second.back() }) {
        const QImage part = picture.copy(band).convertToFormat(QImage::Format_RGB888);
        int white = 0;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                const QRgb p = part.pixel(x, y);
                white += std::min({ qRed(p), qGreen(p), qBlue(p) }) > 200 ? 1 : 0;
            }
        EXPECT_GT(white, band.width() * band.height() * 9 / 10) << "the ribbon's band is covered";
    }
}

} // namespace
} // namespace EndToEnd
