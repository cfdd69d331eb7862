// The stock SVG titles of the repository: each file is a picture that our renderer and Qt's agree on, uses only what
// both animate alike, and, placed by its preset, stays in the frame and leaves its texts readable.
#include "StockFolder.h"
#include "TitleStage.h"

#include "logic/Overlay/Presets.h"
#include "logic/Overlay/TitleBuilders.h"

#include "KQt/Scene/SvgDocument.h"
#include "KQt/Scene/TitleSvgItem.h"
#include "Korrin/Svg/QSvgTinyDocument.h"

#include "Probe.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsTextItem>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QString stockFolder = QStringLiteral(SPLICERLY_SOURCE_DIR "/resources/samples/stock/titles/svg/");

const char* const stockFiles[]
    = { "Frame.svg", "HeartLabel.svg", "DoodleFriendship.svg", "RibbonTheEnd.svg", "LabelGeometric.svg",
          "RibbonAndStars.svg", "SimpleStars.svg", "SunLabel-1.svg", "SunLabel-2.svg", "Line.svg", "TV.svg" };

QByteArray readStock(const char* name)
{
    QFile file(stockFolder + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name;
    return file.readAll();
}

// Points the program at the repository's resources.
class RepositoryResources
{
public:
    RepositoryResources()
        : saved(qgetenv("SPLICERLY_RESOURCES"))
    {
        qputenv("SPLICERLY_RESOURCES", SPLICERLY_SOURCE_DIR);
    }
    ~RepositoryResources()
    {
        if (saved.isNull())
            qunsetenv("SPLICERLY_RESOURCES");
        else
            qputenv("SPLICERLY_RESOURCES", saved);
    }

private:
    QByteArray saved;
};

std::vector<QDomElement> allElements(const QDomElement& root)
{
    std::vector<QDomElement> elements { root };
    for (size_t i = 0; i < elements.size(); ++i)
        for (QDomElement child = elements[i].firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            elements.push_back(child);
    return elements;
}

// What both renderers animate alike, and nothing that reads outside the file.
std::vector<std::string> forbiddenConstructs(const QByteArray& text)
{
    std::vector<std::string> found;
    QDomDocument dom;
    if (!dom.setContent(text))
        return { "not XML" };
    static const QRegularExpression colour(QStringLiteral("^#[0-9a-f]{6}$"));
    static const QRegularExpression localPaint(QStringLiteral("^url\\(#[A-Za-z][\\w-]*\\)$"));
    static const QRegularExpression viewBox(QStringLiteral("^0 0 [1-9][0-9]* [1-9][0-9]*$"));
    static const QStringList allowed { "svg", "defs", "g", "path", "rect", "circle", "ellipse", "line", "polyline",
        "polygon", "linearGradient", "radialGradient", "stop", "animate", "animateColor", "animateTransform" };
    if (!viewBox.match(dom.documentElement().attribute("viewBox")).hasMatch())
        found.push_back("viewBox not four integers from the origin");
    for (const QDomElement& e : allElements(dom.documentElement())) {
        const std::string name = e.tagName().toStdString();
        if (!allowed.contains(e.tagName()))
            found.push_back("element " + name);
        if (e.hasAttribute("style"))
            found.push_back("style on " + name);
        const QDomNamedNodeMap attributes = e.attributes();
        for (int i = 0; i < attributes.size(); ++i) {
            const QDomAttr a = attributes.item(i).toAttr();
            if (a.name().endsWith("href"))
                found.push_back("reference on " + name);
        }
        for (const char* paint : { "fill", "stroke", "stop-color" }) {
            if (!e.hasAttribute(paint) || (e.tagName().startsWith("animate") && QString(paint) == "fill"))
                continue;
            const QString value = e.attribute(paint);
            if (value != "none" && !colour.match(value).hasMatch() && !localPaint.match(value).hasMatch())
                found.push_back(std::string(paint) + "=" + value.toStdString() + " on " + name);
        }
        if (e.tagName() == "animateColor") {
            if (e.attribute("fill") != "freeze")
                found.push_back("animateColor without freeze");
            if (!colour.match(e.attribute("from")).hasMatch() || !colour.match(e.attribute("to")).hasMatch())
                found.push_back("animateColor keys not #rrggbb");
        }
        if (e.tagName() == "animateTransform") {
            if (e.hasAttribute("values") || !e.hasAttribute("from") || !e.hasAttribute("to"))
                found.push_back("animateTransform without exactly two keys");
            if (e.attribute("type") == "rotate"
                && e.attribute("from").split(' ', Qt::SkipEmptyParts).value(0).toDouble() != 0)
                found.push_back("rotation not from angle 0");
        }
        if (e.tagName() == "animateColor" || e.tagName() == "animateTransform") {
            // Qt's renderer reads plain clock values only.
            static const QRegularExpression clock(QStringLiteral("^[0-9.]+m?s$"));
            if (!clock.match(e.attribute("begin", "0s")).hasMatch() || !clock.match(e.attribute("dur")).hasMatch())
                found.push_back("renderer animation timed by reference");
        }
        if (e.attribute("id") == "CONCLUSION" && e.tagName() != "animate")
            found.push_back("conclusion not an animate element");
    }
    return found;
}

TEST(StockTitles, EveryFileLoadsWithBoundsAndADurationAndUsesNothingForbidden)
{
    for (const char* name : stockFiles) {
        SCOPED_TRACE(name);
        const QByteArray text = readStock(name);
        EXPECT_EQ(text.indexOf('\0'), -1);
        EXPECT_EQ(forbiddenConstructs(text), std::vector<std::string>());

        SvgDocument document(QString::fromUtf8(text));
        EXPECT_FALSE(document.bounds().isEmpty());
        EXPECT_GT(document.animationDurationTotal(), 0);
        EXPECT_LT(document.animationConclusionDuration(), document.animationDurationTotal());

        QSvgRenderer renderer;
        renderer.setFramesPerSecond(0);
        ASSERT_TRUE(renderer.load(text));
        const auto ours = Korrin::Svg::QSvgTinyDocument::load(text);
        ASSERT_NE(ours, nullptr);
        EXPECT_GT(ours->animationDuration(), 0);
        EXPECT_EQ(ours->animationDuration(), renderer.animationDuration());
        EXPECT_LE(ours->animationDuration(), document.animationDurationTotal());
    }
}

// How far apart two pictures are: the share of pixels whose channels differ by more than a few levels.
double differingShare(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 6 || std::abs(qGreen(p) - qGreen(q)) > 6
                || std::abs(qBlue(p) - qBlue(q)) > 6 || std::abs(qAlpha(p) - qAlpha(q)) > 6)
                ++differing;
        }
    return double(differing) / (a.width() * a.height());
}

// Qt's renderer on its own clock draws each file as ours does at the start, half-way and at the end of its
// animations. All files run side by side; a drawing of Qt's is bracketed by the wall-clock times around it, and one
// of ours within the bracket must match it.
TEST(StockTitles, QtsOwnClockDrawsWhatWeDraw)
{
    struct Run
    {
        QByteArray text;
        std::unique_ptr<QSvgRenderer> qt;
        std::unique_ptr<Korrin::Svg::QSvgTinyDocument> ours;
        QSize size;
        qint64 started = 0; // Qt's clock started between these two readings of ours
        qint64 startedBy = 0;
    };
    std::vector<Run> runs;
    for (const char* name : stockFiles) {
        Run run;
        run.text = readStock(name);
        run.qt = std::make_unique<QSvgRenderer>();
        run.qt->setFramesPerSecond(0);
        ASSERT_TRUE(run.qt->load(run.text)) << name;
        run.ours = Korrin::Svg::QSvgTinyDocument::load(run.text);
        ASSERT_NE(run.ours, nullptr) << name;
        run.size = run.qt->viewBox().size();
        runs.push_back(std::move(run));
    }
    // A first drawing of another renderer fills Qt's caches, so that the measured first drawings are quick.
    for (const Run& run : runs) {
        QSvgRenderer warmUp;
        warmUp.setFramesPerSecond(0);
        warmUp.load(run.text);
        QImage image(run.size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        warmUp.render(&painter);
    }
    auto draw = [](const QSize& size, auto&& paint) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(painter, QRectF(QPointF(0, 0), size));
        return image;
    };
    auto oursAt = [&](Run& run, qint64 t) {
        run.ours->setCurrentTime(t);
        return draw(run.size, [&](QPainter& p, const QRectF& r) { run.ours->draw(&p, r); });
    };

    QElapsedTimer clock;
    clock.start();
    struct Check
    {
        qint64 due;
        size_t run;
        QImage drawn; // Qt's drawing, when made already
        qint64 before;
        qint64 after;
    };
    std::vector<Check> checks;
    for (size_t i = 0; i < runs.size(); ++i) {
        Run& run = runs[i];
        // The first drawing starts Qt's clock, which runs on while that drawing goes on.
        run.started = clock.elapsed();
        const QImage first = draw(run.size, [&](QPainter& p, const QRectF& r) { run.qt->render(&p, r); });
        run.startedBy = clock.elapsed();
        const int d = run.qt->animationDuration();
        checks.push_back({ run.started, i, first, run.started, run.startedBy });
        checks.push_back({ run.started + d / 2, i, QImage(), 0, 0 });
        checks.push_back({ run.started + d + 20, i, QImage(), 0, 0 }); // past the end everything is frozen
    }
    std::sort(checks.begin(), checks.end(), [](const Check& a, const Check& b) { return a.due < b.due; });
    for (const Check& check : checks) {
        Run& run = runs[check.run];
        QImage qt = check.drawn;
        qint64 before = check.before;
        qint64 after = check.after;
        if (qt.isNull()) {
            while (clock.elapsed() < check.due)
                QThread::msleep(1);
            before = clock.elapsed();
            qt = draw(run.size, [&](QPainter& p, const QRectF& r) { run.qt->render(&p, r); });
            after = clock.elapsed();
        }
        // Both clocks count whole milliseconds: 2 ms either side.
        const int d = run.qt->animationDuration();
        const qint64 earliest = std::min<qint64>(std::max<qint64>(0, before - run.startedBy - 2), d);
        const qint64 latest = std::min<qint64>(after - run.started + 2, d);
        // Qt reads its clock per element while it draws: on a slow drawing (a busy machine) the elements show
        // slightly different moments, so some pixels may differ from any one of ours.
        double best = 1.0;
        for (qint64 t = earliest; t <= latest && best > 0.002; ++t)
            best = std::min(best, differingShare(qt, oursAt(run, t)));
        EXPECT_LT(best, 0.01) << stockFiles[check.run] << " between " << earliest << " and " << latest << " ms";
    }
}

// The ten artistic presets, built from the repository's pictures.
std::vector<std::unique_ptr<Overlay::OverlayPresetProvider>> artisticPresets()
{
    std::vector<std::unique_ptr<Overlay::OverlayPresetProvider>> presets;
    presets.push_back(std::make_unique<Overlay::PresetFrame>());
    presets.push_back(std::make_unique<Overlay::PresetHeartLabel>());
    presets.push_back(std::make_unique<Overlay::PresetDoodleFriendship>());
    presets.push_back(std::make_unique<Overlay::PresetRibbonTheEnd>());
    presets.push_back(std::make_unique<Overlay::PresetLabelGeometric>());
    presets.push_back(std::make_unique<Overlay::PresetRibbonAndStars>());
    presets.push_back(std::make_unique<Overlay::PresetSimpleStars>());
    presets.push_back(std::make_unique<Overlay::PresetSunLabel>());
    presets.push_back(std::make_unique<Overlay::PresetLine>());
    presets.push_back(std::make_unique<Overlay::PresetTvExperts>());
    return presets;
}

// Placed by its preset, each picture stays in the 1280 x 720 frame, its build-up ends about when its script shows
// the text, and each text sits on or right beside the pictures.
TEST(StockTitles, PresetsPlaceTheirPicturesInTheFrameAroundTheirTexts)
{
    RepositoryResources resources;
    const QRectF frame(0, 0, 1280, 720);
    for (const auto& provider : artisticPresets()) {
        const QList<Overlay::Item> items = provider->items();
        SCOPED_TRACE(provider->scriptId());
        QRectF pictures;
        for (const Overlay::Item& item : items) {
            if (item.type != Overlay::Item::PICTURE)
                continue;
            SvgDocument document(QString::fromStdString(item.text));
            ASSERT_FALSE(document.bounds().isEmpty());
            const QRectF placed = item.transform.toQTransform().mapRect(document.bounds());
            EXPECT_TRUE(frame.contains(placed))
                << placed.left() << "," << placed.top() << " " << placed.right() << "," << placed.bottom();
            pictures |= placed;
            const int buildUp = document.animationDurationTotal() - document.animationConclusionDuration();
            EXPECT_GE(buildUp, 500);
            EXPECT_LE(buildUp, 4500);
        }
        for (const Overlay::Item& item : items) {
            if (item.type != Overlay::Item::TEXT)
                continue;
            const QPointF centre = item.transform.toQTransform().map(QPointF(item.textWidth / 2, 40));
            EXPECT_GE(centre.x(), pictures.left());
            EXPECT_LE(centre.x(), pictures.right());
            EXPECT_GE(centre.y(), pictures.top() - 120);
            EXPECT_LE(centre.y(), pictures.bottom() + 120);
        }
    }
}

// Fully shown, half-way through a 12 s title: under the glyphs of every text the pictures alone are transparent or of
// another colour than the text, so no text is lost on its picture.
TEST(StockTitles, TextsStayReadableOnTheirPictures)
{
    RepositoryResources resources;
    for (const auto& provider : artisticPresets()) {
        const Overlay::Preset* preset = provider->preset();
        SCOPED_TRACE(preset->scriptId);
        TitleTest::TitleStage stage(QSizeF(1280, 720), 12000);
        stage.draw(*preset, 0, 12000);
        stage.at(6000);
        QList<QGraphicsObject*> pictures;
        QList<QGraphicsObject*> texts;
        for (QGraphicsObject* item : stage.items()) {
            if (qobject_cast<TitleSvgItem*>(item))
                pictures << item;
            else if (qobject_cast<QGraphicsTextItem*>(item))
                texts << item;
        }
        ASSERT_FALSE(pictures.isEmpty());
        ASSERT_FALSE(texts.isEmpty());
        for (QGraphicsObject* picture : pictures) {
            EXPECT_TRUE(picture->isVisible());
            EXPECT_TRUE(stage.scene.sceneRect().contains(picture->sceneBoundingRect()));
        }

        auto showOnly = [&](const QList<QGraphicsObject*>& shown) {
            for (QGraphicsObject* item : stage.items())
                item->setVisible(shown.contains(item));
            return stage.render();
        };
        const QImage picturesAlone = showOnly(pictures);
        EXPECT_FALSE(TitleTest::blank(picturesAlone));
        for (QGraphicsObject* text : texts) {
            const QImage glyphs = showOnly({ text });
            int glyphPixels = 0;
            int lost = 0;
            for (int y = 0; y < glyphs.height(); ++y)
                for (int x = 0; x < glyphs.width(); ++x) {
                    const QRgb g = glyphs.pixel(x, y);
                    if (qAlpha(g) < 250)
                        continue;
                    ++glyphPixels;
                    const QRgb p = picturesAlone.pixel(x, y);
                    const int distance
                        = std::abs(qRed(p) - qRed(g)) + std::abs(qGreen(p) - qGreen(g)) + std::abs(qBlue(p) - qBlue(g));
                    if (qAlpha(p) > 64 && distance < 150)
                        ++lost;
                }
            EXPECT_GT(glyphPixels, 100);
            EXPECT_LE(lost, glyphPixels / 200) << lost << " of " << glyphPixels << " glyph pixels";
        }
    }
}

// Damaged stock pictures: the preset keeps its items, the pictures draw nothing, and each damaged file is reported.
TEST(StockTitles, DamagedPicturesDrawNothingAndAreReported)
{
    TitleTest::StockFolder stock;
    const QByteArray frame = readStock("Frame.svg");
    stock.write("Frame.svg", QByteArray(1, '\0') + frame); // cut at its start
    stock.write("SunLabel-1.svg", "GIF89a not a picture");
    stock.write("SunLabel-2.svg", frame.left(frame.size() / 2)); // cut short

    std::vector<std::unique_ptr<Overlay::OverlayPresetProvider>> damaged;
    damaged.push_back(std::make_unique<Overlay::PresetFrame>());
    damaged.push_back(std::make_unique<Overlay::PresetSunLabel>());
    for (const auto& provider : damaged) {
        Probe::LogCapture log;
        const Overlay::Preset* preset = provider->preset();
        SCOPED_TRACE(preset->scriptId);
        int warnings = 0;
        for (const Probe::LogCapture::Line& line : log.lines())
            warnings += line.severity == google::GLOG_WARNING;
        int pictures = 0;
        for (const Overlay::Item& item : preset->items)
            pictures += item.type == Overlay::Item::PICTURE;
        EXPECT_EQ(warnings, pictures);

        TitleTest::TitleStage stage(QSizeF(1280, 720), 12000);
        stage.draw(*preset, 0, 12000);
        stage.at(6000);
        for (QGraphicsObject* item : stage.items()) {
            if (!qobject_cast<TitleSvgItem*>(item))
                continue;
            for (QGraphicsObject* other : stage.items())
                other->setVisible(other == item);
            EXPECT_TRUE(TitleTest::blank(stage.render()));
        }
    }
}

} // namespace
