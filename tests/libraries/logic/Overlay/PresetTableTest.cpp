// Every built-in title preset against its table: script, items, texts, placements, roles and outlines.
#include "StockFolder.h"

#include "logic/Overlay/Presets.h"
#include "logic/Overlay/TitleBuilders.h"

#include "Probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Lists the expected content of the built-in presets as rows and compares what each provider
// builds with them, item by item and in order. The helpers text, lines and svg fill in what rows
// of one kind share, and table pairs a fresh provider with its rows. The tests put a StockFolder
// in place first, because providers read their pictures when preset() runs. Further tests cover a
// repeated build on one provider and a build without the pictures' folder.
constexpr unsigned int opaqueWhite = 0xFFFFFFFF;
// Colours are written as 0xAARRGGBB, so even black needs its top byte set to be opaque.
constexpr unsigned int black = 0xFF000000;
constexpr unsigned int yellow = 0xFFFFFF00;
constexpr unsigned int red = 0xFFFF0000;

// One row of the table. Text items name their lines; SVG items their file.
struct Row
{
    enum Kind { Text, Lines, Svg } kind;
    // Holds one entry for Text and Svg rows and one per paragraph for Lines. It must never be
    // empty, because the tests read texts[0] whatever the kind.
    std::vector<const char*> texts; // the file name for an SVG item
    int size;
    unsigned int colour;
    int align;
    // An empty string means that the item takes no animation role; SVG rows are always like that
    // here.
    const char* role;
    double x, y, scale, angle;
    double textWidth;
    unsigned int outline;
};

// The scale 0.625 and the black outline are the same for every text row, so only the differing
// values are arguments. The width comes before the angle: the ribbon's "684, 337" is a width of
// 684 and an angle of 337.
Row text(const char* t, int size, unsigned int colour, int align, const char* role, double x, double y, double w,
    double angle = 0)
{
    return { Row::Text, { t }, size, colour, align, role, x, y, 0.625, angle, w, black };
}
// Takes no colour or alignment, since both multi-line items in the table are white with alignment
// 1. A differing item would need new parameters here.
Row lines(std::vector<const char*> t, int size, const char* role, double x, double y, double w)
{
    return { Row::Lines, std::move(t), size, opaqueWhite, 1, role, x, y, 0.625, 0, w, black };
}
// Size, colour, alignment, angle and text width are 0, and the role is empty. The test compares
// the role, width and angle with the item, so these defaults are expectations too, while size and
// colour go unused for pictures.
Row svg(const char* file, double x, double y, double scale, unsigned int outline = opaqueWhite)
{
    return { Row::Svg, { file }, 0, 0, 0, "", x, y, scale, 0, 0, outline };
}

struct PresetCase
{
    const char* name;
    // Shared rather than unique, because the braced list in table() is copied into the vector and
    // a unique_ptr cannot be copied.
    std::shared_ptr<Overlay::OverlayPresetProvider> provider;
    const char* scriptId;
    std::vector<Row> rows;
};

template <class P> std::shared_ptr<Overlay::OverlayPresetProvider> make()
{
    return std::make_shared<P>();
}

const char* const fade = "Fade In Out";
const char* const here = "Title text here";

std::vector<PresetCase> table()
{
    using namespace Overlay;
    // Order matters twice. Rows within a case follow the item order, so SunLabel-2 stands before
    // SunLabel-1. The ten cases with pictures must stay in front, because the test without a stock
    // folder walks just the first ten.
    return {
        { "Frame", make<PresetFrame>(), "Frame",
            { text("TITLE TEXT", 120, opaqueWhite, 1, fade, 337, 298, 997), svg("Frame.svg", 113, 269, 1.77) } },
        { "HeartLabel", make<PresetHeartLabel>(), "HeartLabel",
            { svg("HeartLabel.svg", 347, 93, 1.998), lines({ "ALWAYS LOVE", "YOU" }, 50, "", 390, 246, 803) } },
        { "DoodleFriendship", make<PresetDoodleFriendship>(), "DoodleFriendship",
            { svg("DoodleFriendship.svg", 237, 183, 1.998),
                text("FRIENDSHIP", 80, opaqueWhite, 1, "", 432, 317, 707) } },
        { "RibbonTheEnd", make<PresetRibbonTheEnd>(), "RibbonTheEnd",
            { svg("RibbonTheEnd.svg", 193, 292, 1.998), text("The End", 80, black, 1, fade, 473, 311, 481) } },
        { "LabelGeometric", make<PresetLabelGeometric>(), "LabelGeometric",
            { svg("LabelGeometric.svg", 346, 32, 1.998), text("BE", 80, opaqueWhite, 1, fade, 578, 176, 185),
                text("HAPPY", 80, opaqueWhite, 1, fade, 523, 457, 389) } },
        { "RibbonAndStars", make<PresetRibbonAndStars>(), "RibbonAndStars",
            { svg("RibbonAndStars.svg", 303, 10, 1.332), text("BE HAPPY", 100, black, 1, fade, 469, 405, 684, 337) } },
        { "SimpleStars", make<PresetSimpleStars>(), "SimpleStars",
            { svg("SimpleStars.svg", 255, 271, 1.998), text("THE END", 80, opaqueWhite, 1, fade, 473, 341, 528) } },
        { "SunLabel", make<PresetSunLabel>(), "SunLabel",
            { svg("SunLabel-2.svg", 415, 140, 1.8), svg("SunLabel-1.svg", 337, 45, 2.44),
                text("KATE", 80, opaqueWhite, 1, fade, 330, 329, 600),
                text("JOHN", 80, opaqueWhite, 1, fade, 585, 329, 600) } },
        { "Line", make<PresetLine>(), "Line",
            { svg("Line.svg", 229, 322, 1.998), text("Title", 100, opaqueWhite, 1, fade, 539, 218, 326),
                text("Subtitle", 80, opaqueWhite, 1, fade, 497, 385, 459) } },
        { "TvExperts", make<PresetTvExperts>(), "TvExperts",
            { svg("TV.svg", 34, 544, 1, red), text("Name", 50, opaqueWhite, 1, fade, 62, 546, 220),
                text("Description", 42, black, 1, fade, 62, 617, 340) } },
        { "FadeInOut", make<PresetFadeInOut>(), "", { text(here, 100, opaqueWhite, 1, fade, 350, 293, 1015) } },
        { "TwoLines", make<PresetTwoLines>(), "Empty",
            { text("Title", 100, opaqueWhite, 1, fade, 574, 251, 328),
                text("Subtitle", 80, opaqueWhite, 1, fade, 521, 372, 482) } },
        { "RollDown", make<PresetRollDown>(), "Empty",
            { text(here, 100, opaqueWhite, 1, "Roll Down", 350, 296, 990) } },
        { "RollUp", make<PresetRollUp>(), "Empty", { text(here, 100, opaqueWhite, 1, "Roll Up", 350, 296, 990) } },
        { "RollLeft", make<PresetRollLeft>(), "Empty",
            { text(here, 100, opaqueWhite, 1, "Roll Left", 350, 296, 990) } },
        { "RollRight", make<PresetRollRight>(), "Empty",
            { text(here, 100, opaqueWhite, 1, "Roll Right", 350, 296, 990) } },
        { "Credits", make<PresetCredits>(), "Credits",
            { text("Title", 100, opaqueWhite, 1, "Roll Up", 555, 195, 343),
                lines(
                    { "Name Description", "Name Description", "Name Description" }, 80, "Roll Up", 342, 313, 1031) } },
        { "Overlap", make<PresetOverlap>(), "Overlap",
            { text("Title", 120, opaqueWhite, 2, "", 370, 272, 400),
                text("Subtitle", 100, yellow, 0, "", 670, 289, 585) } },
        { "Drifting", make<PresetDrifting>(), "Drifting",
            { text("Title", 120, opaqueWhite, 1, "", 541, 205, 375),
                text("Subtitle", 100, yellow, 1, "", 489, 333, 561) } },
        { "Typewriter", make<PresetTypewriter>(), "Empty",
            { text(here, 100, opaqueWhite, 1, "Typewriter", 350, 296, 990) } },
        { "ZoomOut", make<PresetZoomOut>(), "Empty", { text(here, 100, opaqueWhite, 1, "Zoom Out", 343, 278, 990) } },
        { "ZoomIn", make<PresetZoomIn>(), "Empty", { text(here, 100, opaqueWhite, 1, "Zoom In", 343, 278, 990) } },
        { "SimpleText", make<PresetSimpleText>(), "Empty", { text(here, 100, opaqueWhite, 1, "", 343, 278, 990) } },
    };
}

// Builds the expected text with the same builders from TitleBuilders.h, so a mismatch points to a
// preset's arguments and not to the markup itself. For a picture the caller passes the file's
// content, which is returned as it is.
std::string expectedText(const Row& row, const std::string& svgText)
{
    switch (row.kind) {
    case Row::Text:
        return Overlay::createTitleText(row.texts[0], "Lucida Grande", row.size, row.colour, 0, row.align);
    case Row::Lines: {
        // Each line becomes a paragraph of its own before they are joined, so HeartLabel's "ALWAYS
        // LOVE" and "YOU" share size, colour and alignment but stay two paragraphs.
        QStringList paragraphs;
        for (const char* line : row.texts)
            paragraphs << Overlay::createTitleLine(line, "Lucida Grande", row.size, row.colour, 0, row.align);
        return Overlay::createTitleMultilineText(paragraphs);
    }
    case Row::Svg:
        return svgText;
    }
    // Reached only by a value outside the enum; it gives the function a result on every path.
    return {};
}

// A stock folder where each picture holds its own name, so the test sees which file went to which item.
QByteArray marked(const char* file)
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><desc>") + file
        + "</desc><rect width=\"10\" height=\"10\" fill=\"#ffffff\"/></svg>";
}

TEST(TitlePresets, EveryRecordMatchesItsTable)
{
    TitleTest::StockFolder stock;
    const std::vector<PresetCase> cases = table();
    // Catches a case added to or dropped from the table by accident; the number has to change
    // along with the table.
    ASSERT_EQ(cases.size(), 23u);
    // All pictures are written before the first preset is built, since a file missing at that
    // moment would leave its item empty.
    for (const PresetCase& c : cases)
        for (const Row& row : c.rows)
            if (row.kind == Row::Svg)
                stock.write(row.texts[0], marked(row.texts[0]));

    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Tag and description go into the provider before preset() is called, and the checks below
        // expect to find them in the record.
        c.provider->tag = c.name;
        c.provider->description = std::string("Desc ") + c.name;
        const Overlay::Preset* preset = c.provider->preset();
        EXPECT_EQ(preset->scriptId, c.scriptId);
        EXPECT_EQ(preset->scriptSpeed, 1.0);
        EXPECT_EQ(preset->tag, c.name);
        EXPECT_EQ(preset->description, std::string("Desc ") + c.name);
        // Stops the test on a mismatch, because the loop below indexes the items by row and would
        // run past a shorter list.
        ASSERT_EQ(preset->items.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const Row& row = c.rows[i];
            const Overlay::Item& item = preset->items[i];
            EXPECT_EQ(item.type, row.kind == Row::Svg ? Overlay::Item::PICTURE : Overlay::Item::TEXT);
            // The marked picture is worked out for text rows as well, but expectedText ignores it
            // there.
            EXPECT_EQ(item.text, expectedText(row, marked(row.texts[0]).toStdString()));
            EXPECT_EQ(item.scriptRole, row.role);
            EXPECT_EQ(item.editTime, 1.0);
            EXPECT_EQ(item.textWidth, row.textWidth);
            EXPECT_EQ(item.outline.color, row.outline);
            EXPECT_EQ(item.outline.width, 0);
            const Types::Transform expected
                = Overlay::createItemTransform(row.x, row.y, row.scale, row.scale, row.angle);
            // Exact comparison works because the expected matrix comes from the same function with
            // the same numbers, leaving no rounding difference.
            EXPECT_EQ(item.transform.toQTransform(), expected.toQTransform());
            // Only the ribbon's text is turned.
            EXPECT_EQ(std::abs(item.transform.m12) > 1e-9, std::string(c.name) == "RibbonAndStars" && i == 1);
        }
    }
}

TEST(TitlePresets, RecordsAreNewObjectsAndKeepWhatTheyHeld)
{
    TitleTest::StockFolder stock;
    Overlay::PresetTwoLines provider;
    const Overlay::Preset* first = provider.preset();
    ASSERT_EQ(first->items.size(), 2u);
    EXPECT_NE(first->items[0].GetObjectId(), first->items[1].GetObjectId());
    // The id is copied before the second build. Both pointers lead to the same record, so reading
    // it afterwards would compare the record with itself.
    const auto id = first->items[0].GetObjectId();
    // A second build appends copies: the record keeps its items, and the new ones take new ids.
    const Overlay::Preset* second = provider.preset();
    EXPECT_EQ(second, first);
    // Two items from each build. Index 2 is therefore the new copy of index 0, with equal text but
    // its own id.
    ASSERT_EQ(second->items.size(), 4u);
    EXPECT_EQ(second->items[0].GetObjectId(), id);
    EXPECT_NE(second->items[2].GetObjectId(), id);
    EXPECT_EQ(second->items[2].text, second->items[0].text);
}

TEST(TitlePresets, WithoutAStockFolderSvgItemsAreEmptyAndTextsUnchanged)
{
    TitleTest::StockFolder noFolder(false);
    const std::vector<PresetCase> cases = table();
    // Capture starts before any preset is built, and each of the ten is built once, so a repeated
    // build cannot add to the warning count.
    Probe::LogCapture log;
    for (size_t p = 0; p < 10; ++p) {
        SCOPED_TRACE(cases[p].name);
        const Overlay::Preset* preset = cases[p].provider->preset();
        ASSERT_EQ(preset->items.size(), cases[p].rows.size());
        for (size_t i = 0; i < preset->items.size(); ++i) {
            const Overlay::Item& item = preset->items[i];
            if (item.type == Overlay::Item::PICTURE) {
                EXPECT_EQ(item.text, "");
                EXPECT_EQ(item.outline.color, cases[p].rows[i].outline); // the rest of the item stays
            } else {
                // The empty second argument has no effect, because only text items come this way.
                EXPECT_EQ(item.text, expectedText(cases[p].rows[i], ""));
            }
        }
    }
    // One warning per picture that could not be read: eleven files in ten presets.
    int warnings = 0;
    for (const Probe::LogCapture::Line& line : log.lines())
        warnings += line.severity == google::GLOG_WARNING;
    // Nine presets hold one picture each and SunLabel holds two, which makes 9 + 2 = 11.
    EXPECT_EQ(warnings, 11);
}

} // namespace
