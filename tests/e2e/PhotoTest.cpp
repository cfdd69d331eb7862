// A phone's portrait photo, stored on its side with an Exif orientation that says to turn it a quarter clockwise, as
// a user adds it to a 16:9 project: the preview shows it upright, and so does the exported movie, between bars.
#include "Pictures.h"
#include "Probe.h"
#include "Steps.h"

#include "MediaFixtures.h"
#include "Timeline/TrackType.h"

#include <QFile>
#include <QRect>

#include <iostream>

#include <gtest/gtest.h>

namespace EndToEnd {
namespace {

bool isRed(QRgb p)
{
    return qRed(p) > 170 && qGreen(p) < 90 && qBlue(p) < 90;
}

bool isGreen(QRgb p)
{
    return qGreen(p) > 170 && qRed(p) < 90 && qBlue(p) < 90;
}

bool isWhite(QRgb p)
{
    return qRed(p) > 170 && qGreen(p) > 170 && qBlue(p) > 170;
}

// The smallest rectangle around the pixels of `picture` inside `area` that `matches` holds for.
QRect boundsOf(const QImage& picture, const QRect& area, bool (*matches)(QRgb))
{
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (matches(picture.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The photo's bands: red stored down its left edge, green along its whole top. Shown upright, the red band lies across
// the top of a picture taller than wide, and the green band stands down its right edge, from top to bottom.
void expectUpright(const QRect& red, const QRect& green)
{
    ASSERT_FALSE(red.isEmpty());
    ASSERT_FALSE(green.isEmpty());
    EXPECT_GT(red.width(), 3 * red.height()) << "the red band lies across";
    EXPECT_GT(green.height(), 3 * green.width()) << "the green band stands";
    EXPECT_NEAR(red.top(), green.top(), 2) << "both at the top";
    EXPECT_NEAR(red.right() + 1, green.left(), 2) << "the green band right of the red";
    EXPECT_GT(green.height(), (red.width() + green.width()) * 5 / 4) << "the picture is taller than wide (2:3)";
}

TEST(Photo, APortraitPhotoStoredOnItsSideStandsUprightInThePreviewAndTheMovie)
{
    Session session;
    const QString photo = session.path("work/portrait.jpg");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(MediaFixtures::OrientedPicture("jpg", 6)), photo));
    session.start({ "input_file", photo });
    const QString window = session.waitForWindow(kMainWindow);
    ASSERT_FALSE(window.isEmpty()) << session.log().toStdString();
    const ProjectRecord project = waitForProject(session.projectsFolder() + "/autosave.zvrj",
        [&](const ProjectRecord& p) { return p.count(Timeline::VideoTrack, photo) == 1; });
    ASSERT_EQ(project.count(Timeline::VideoTrack, photo), 1) << project;
    ASSERT_EQ(project.width * 9, project.height * 16) << "a 16:9 project";

    // The player's picture, right of the workspace's pages and above its position slider, shows the picture at the
    // playhead, 0.
    const QRect player(580, 25, 1090 - 580, 325 - 25);
    QRect red, green;
    waitFor(
        [&] {
            const QImage screen = session.grab();
            red = boundsOf(screen, player, isRed);
            green = boundsOf(screen, player, isGreen);
            return !red.isEmpty() && !green.isEmpty();
        },
        30000);
    session.screenshot("e2e-photo-preview");
    std::cout << "preview: red band " << red.width() << "x" << red.height() << " at " << red.x() << "," << red.y()
              << ", green band " << green.width() << "x" << green.height() << " at " << green.x() << "," << green.y()
              << std::endl;
    expectUpright(red, green);

    const QString folder = session.path("Movies");
    ASSERT_NO_FATAL_FAILURE(exportThroughDialog(session, window, kProjectSizeMp4, folder, "photo", "e2e-photo-export"));
    const QString output = folder + "/photo.mp4";
    const ExportTest::Probe probed = ExportTest::probe(output);
    ASSERT_TRUE(probed.ok) << output.toStdString();
    const ExportTest::ProbedStream* video = probed.stream("video");
    ASSERT_TRUE(video);
    const QSize size(video->width, video->height);
    ASSERT_EQ(size, QSize(project.width, project.height));
    const std::vector<QImage> pictures = ExportTest::decodedPictures(output, { 1000 }, size);
    ASSERT_FALSE(pictures.front().isNull());
    const QImage movie = pictures.front().convertToFormat(QImage::Format_RGB32);
    movie.save(QStringLiteral(ARTEFACTS_DIR "/e2e-photo-movie.png"));
    const QRect whole(QPoint(0, 0), size);
    const QRect movieRed = boundsOf(movie, whole, isRed);
    const QRect movieGreen = boundsOf(movie, whole, isGreen);
    const QRect picture = boundsOf(movie, whole, isWhite) | movieRed | movieGreen;
    std::cout << "movie " << size.width() << "x" << size.height() << ": picture " << picture.width() << "x"
              << picture.height() << " at " << picture.x() << "," << picture.y() << std::endl;
    expectUpright(movieRed, movieGreen);
    // Pillarboxed: the 2:3 picture fills the height, centred between black bars.
    EXPECT_NEAR(picture.height(), size.height(), 2);
    EXPECT_NEAR(picture.width(), size.height() * 2 / 3, 4);
    EXPECT_NEAR(picture.center().x(), size.width() / 2, 2);
    EXPECT_LT(qGray(movie.pixel(5, size.height() / 2)), 20) << "a black bar on the left";
    EXPECT_LT(qGray(movie.pixel(size.width() - 6, size.height() / 2)), 20) << "and on the right";
}

} // namespace
} // namespace EndToEnd
