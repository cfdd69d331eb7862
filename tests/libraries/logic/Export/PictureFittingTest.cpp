// A portrait clip in projects of other shapes, exported through the real transcoder and read back pixel by pixel:
// the clip fills the project's picture as the project's resize mode says (letterbox, stretch, crop), as the preview's
// composition shows it; a preset frame of another shape holds the project's picture whole, letterboxed; a preset that
// stretches or crops itself fits the clip straight into its own frame.
#include "ExportWorld.h"
#include "Pictures.h"
#include "Probe.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace ExportTest {
namespace {

// A 1 s 180 x 320 movie with a tone. Its pictures are waves of light and colour, no pixel of them dark, so a dark
// row or column in an export is a bar, and smooth, so a picture fitted otherwise than the preview's does not match it.
std::string portraitClip()
{
    return MediaFixtures::Generate("export-portrait.mp4",
        QStringList { "-f", "lavfi", "-i",
            "color=c=gray:s=180x320:r=25:d=1,format=yuv420p,"
            "geq=lum='120+70*sin(X/9)*cos(Y/13)':cb='128+60*sin(Y/17)':cr='128+60*cos(X/11)'" }
            << MediaFixtures::Tone(48000, 2, 1)
            << QStringList { "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-shortest" });
}

// The portrait clip alone in a project of that size and resize mode (0 letterbox, 1 stretch, 2 crop).
struct PortraitWorld : CompositionTest::Program
{
    PortraitWorld(const QSize& size, int resizeMode)
    {
        editor.edit(timeline, [&](Timeline::Object& t) {
            setSmallFormat(t);
            t.width = size.width();
            t.height = size.height();
            t.resizeMode = resizeMode;
        });
        addFile(portraitClip(), 0);
        ready = CompositionTest::runUntil(
            [&] {
                const Composition::Object* composition = timeline->composition;
                return timeline->clips.size() == 2 && composition && composition->range && composition->range->to > 0;
            },
            30000);
    }
    bool ready = false;
};

struct Fitting
{
    std::string name;
    QSize project;
    int resizeMode;
    std::string preset; // a shipped preset, or the id of `own`
    QJsonObject own; // a preset of its own, written as the only one of the catalogue; empty for a shipped one
    QSize frame; // the written pictures
    QRect picture; // where the project's picture stands in the frame; null where the preset fits the clip itself
    QRectF clip; // where the clip's picture stands; everything else is black
};

// The clip's 9:16 picture in the middle of the rectangle, as large as it fits.
QRectF letterboxed(const QRectF& within)
{
    const double width = std::min(within.width(), within.height() * 180 / 320);
    const double height = width * 320 / 180;
    return QRectF(within.center().x() - width / 2, within.center().y() - height / 2, width, height);
}

// The mean luma of the pixels of the rectangle (16 black, 235 white).
double lumaOf(const QImage& picture, const QRect& area)
{
    return meanLuma(picture.copy(area));
}

class PictureFitting : public ::testing::Test, public ::testing::WithParamInterface<Fitting>
{
protected:
    void SetUp() override
    {
        clearSettings();
        if (GetParam().own.isEmpty())
            useShippedCatalogue();
        else
            useCatalogue({ GetParam().own }, { "tag" });
    }
    void TearDown() override { useShippedCatalogue(); }
};

TEST_P(PictureFitting, TheExportFitsTheClipAsThePreviewShowsIt)
{
    const Fitting& c = GetParam();
    PortraitWorld project(c.project, c.resizeMode);
    ASSERT_TRUE(project.ready);
    Presets presets;
    ASSERT_TRUE(presets.choose(c.preset));
    const QString path = outputPath(QString::fromStdString("fitting-" + c.name + ".mp4"));
    {
        Export::Transcoder transcoder;
        Journal journal(transcoder);
        QString error;
        ASSERT_TRUE(transcoder.initialize(request(project.timeline->composition, path, presets.provider), error));
        ASSERT_TRUE(runToEnd(journal));
        ASSERT_EQ((std::vector<std::string> { "started", "stopped" }), journal.milestones())
            << journal.message.toStdString();
    }
    const Probe found = probe(path);
    ASSERT_TRUE(found.ok);
    const ProbedStream* video = found.stream("video");
    ASSERT_TRUE(video);
    ASSERT_EQ(c.frame, QSize(video->width, video->height));

    // Half a second in, at the written size: the clip's columns and rows are picture, the others black. A pixel
    // either side of the clip's edges is left out, where the scaler blends the two.
    const std::vector<QImage> written = decodedPictures(path, { 500 }, c.frame);
    ASSERT_FALSE(written.front().isNull());
    const QImage& frame = written.front();
    const QRect inner(QPoint(int(std::ceil(c.clip.left())) + 1, int(std::ceil(c.clip.top())) + 1),
        QPoint(int(std::floor(c.clip.right())) - 2, int(std::floor(c.clip.bottom())) - 2));
    int pictureColumns = 0;
    for (int x = 0; x < c.frame.width(); ++x) {
        if (x >= inner.left() && x <= inner.right()) {
            pictureColumns += lumaOf(frame, QRect(x, inner.top(), 1, inner.height())) > 40 ? 1 : 0;
        } else if (x < c.clip.left() - 2 || x > c.clip.right() + 1) {
            EXPECT_LT(lumaOf(frame, QRect(x, 0, 1, c.frame.height())), 20) << "column " << x << " is black";
        }
    }
    EXPECT_EQ(inner.width(), pictureColumns) << "every column of the clip is picture";
    int pictureRows = 0;
    for (int y = 0; y < c.frame.height(); ++y) {
        if (y >= inner.top() && y <= inner.bottom()) {
            pictureRows += lumaOf(frame, QRect(inner.left(), y, inner.width(), 1)) > 40 ? 1 : 0;
        } else if (y < c.clip.top() - 2 || y > c.clip.bottom() + 1) {
            EXPECT_LT(lumaOf(frame, QRect(0, y, c.frame.width(), 1)), 20) << "row " << y << " is black";
        }
    }
    EXPECT_EQ(inner.height(), pictureRows) << "every row of the clip is picture";

    // The project's picture within the frame is the preview's composition of the same moment.
    if (!c.picture.isNull()) {
        const std::vector<QImage> shown = composedPictures(project, { 500 });
        ASSERT_FALSE(shown.front().isNull());
        ASSERT_EQ(c.project, shown.front().size());
        const std::vector<QImage> cut = decodedPictures(path, { 500 }, c.project, c.picture);
        EXPECT_GE(psnr(shown.front(), cut.front()), 30.0);
    }
    QFile::remove(path);
}

const QSize wide(320, 180);
const QSize fourByThree(320, 240);
const QRect wholeWide(0, 0, 320, 180);
const QRect whole720p(0, 0, 1280, 720);
const QRect fourByThreeIn720p(160, 0, 960, 720);

INSTANTIATE_TEST_SUITE_P(Projects, PictureFitting,
    ::testing::Values(Fitting { "LetterboxAtTheProjectsSize", wide, 0, "preset_mp4_h264_project", {}, wide, wholeWide,
                          letterboxed(wholeWide) },
        Fitting { "StretchAtTheProjectsSize", wide, 1, "preset_mp4_h264_project", {}, wide, wholeWide, wholeWide },
        Fitting { "CropAtTheProjectsSize", wide, 2, "preset_mp4_h264_project", {}, wide, wholeWide, wholeWide },
        Fitting { "CropIn720p", wide, 2, "preset_mp4_h264_720p", {}, whole720p.size(), whole720p, whole720p },
        Fitting { "CropIn4To3AtItsSize", fourByThree, 2, "preset_mov_h264_project", {}, fourByThree,
            QRect(QPoint(), fourByThree), QRect(QPoint(), fourByThree) },
        Fitting { "Crop4To3LetterboxedIn720p", fourByThree, 2, "preset_mp4_h264_720p", {}, whole720p.size(),
            fourByThreeIn720p, fourByThreeIn720p },
        Fitting { "Stretch4To3LetterboxedIn720p", fourByThree, 1, "preset_mp4_h264_720p", {}, whole720p.size(),
            fourByThreeIn720p, fourByThreeIn720p },
        Fitting { "Letterbox4To3LetterboxedIn720p", fourByThree, 0, "preset_mp4_h264_720p", {}, whole720p.size(),
            fourByThreeIn720p, letterboxed(fourByThreeIn720p) },
        Fitting { "APresetThatCropsItself", wide, 0, "crop",
            preset("crop", { "tag" }, "mp4", "mp4", { videoStream(4, 4, 160, 160), audioStream() }), QSize(160, 160),
            QRect(), QRect(0, 0, 160, 160) },
        Fitting { "APresetThatStretchesItself", wide, 2, "stretch",
            preset("stretch", { "tag" }, "mp4", "mp4", { videoStream(4, 1, 320, 240), audioStream() }), QSize(320, 240),
            QRect(), QRect(0, 0, 320, 240) }),
    [](const ::testing::TestParamInfo<Fitting>& info) { return info.param.name; });

} // namespace
} // namespace ExportTest
