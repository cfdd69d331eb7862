/*
 * Holds the content of the built-in titles as plain data. Each items() builds a fresh list by
 * value from the helpers text(), lines() and svg(), which all pass through placed() to get their
 * type, text and transform. The script id and speed of each preset come from a macro. A preset
 * keeps no state here, but those with pictures read their SVG files again on each call.
 */
#include "logic/Overlay/Presets.h"

#include "logic/Overlay/TitleBuilders.h"

namespace Overlay {

namespace {

// Colours are 0xAARRGGBB, the byte order colourText takes apart. Black therefore needs its FF
// alpha byte: a plain 0, which the helpers pass as the background, is fully transparent.
constexpr unsigned int white = 0xFFFFFFFF;
constexpr unsigned int black = 0xFF000000;
constexpr unsigned int yellow = 0xFFFFFF00;
constexpr unsigned int red = 0xFFFF0000;

// These numbers are what alignmentWord turns into HTML words: 0 is left and 2 is right, while 1
// reaches its default branch, center.
constexpr TextAlignTypes left = 0;
constexpr TextAlignTypes center = 1;
constexpr TextAlignTypes right = 2;

// Must match the key in StandardRoles::table() letter for letter, spaces and capitals included.
const char* const fadeInOut = "Fade In Out";
const char* const noRole = "";

// An aggregate filled by position, so the order of the fields matters: { 469, 405, 0.625, 337 } is
// x, y, scale and angle. The single scale serves both axes.
struct Place
{
    double x;
    double y;
    double scale;
    // In degrees. Most presets leave it out, and createItemTransform then adds no rotation.
    double angle = 0;
};

// Also filled by position: { 80, black, center } is 80 pt, opaque black, centred.
struct TextLook
{
    int size;
    unsigned int colour;
    TextAlignTypes align;
};

// The common base of text and picture items. The text is taken by value and moved into the item,
// so that a large SVG source is not copied a second time.
Item placed(int type, std::string text, const Place& at)
{
    Item item;
    item.type = type;
    item.text = std::move(text);
    item.transform = createItemTransform(at.x, at.y, at.scale, at.scale, at.angle);
    item.editTime = 1.0;
    return item;
}

// Makes an item with a single paragraph, wrapped in a complete HTML document by createTitleText,
// on a transparent background. The text width is handed over as given, without being multiplied by
// the scale.
Item text(const char* line, const TextLook& look, const char* role, const Place& at, double textWidth)
{
    Item item = placed(
        Item::TEXT, createTitleText(QString::fromUtf8(line), defaultFont(), look.size, look.colour, 0, look.align), at);
    item.scriptRole = role;
    item.textWidth = textWidth;
    return item;
}

Item lines(const QStringList& texts, const TextLook& look, const char* role, const Place& at, double textWidth)
{
    // Each string becomes a paragraph of its own with the same look, so a line break comes from a
    // new list entry and not from a newline character.
    QStringList paragraphs;
    for (const QString& line : texts)
        paragraphs << createTitleLine(line, defaultFont(), look.size, look.colour, 0, look.align);
    // Unlike in text(), the result is the bare paragraphs in a row, without the surrounding html
    // and body tags.
    Item item = placed(Item::TEXT, createTitleMultilineText(paragraphs), at);
    item.scriptRole = role;
    item.textWidth = textWidth;
    return item;
}

// The item's text is the SVG source itself, not the file name. When the file can not be read the
// text is empty, but the item still takes its place in the list, so the positions of the items
// after it do not shift.
Item svg(const char* fileName, const Place& at, unsigned int outline = white)
{
    Item item = placed(Item::PICTURE, createSvgText(QString::fromUtf8(fileName)), at);
    item.outline.color = outline;
    item.outline.width = 0;
    return item;
}

// The text-only presets that show one line of text by a standard animation role.
QList<Item> titleTextHere(const char* role, const Place& at)
{
    // The width of 990 goes with this text at 100 pt; a caller chooses only the role and the
    // place.
    return { text("Title text here", { 100, white, center }, role, at, 990) };
}

} // namespace

// The id is an argument apart from the name because several presets share the script "Empty",
// while the speed is 1.0 for all of them.
#define SPLICERLY_TITLE_SCRIPT(Name, id)                                                                               \
    std::string Preset##Name::scriptId() const                                                                         \
    {                                                                                                                  \
        return id;                                                                                                     \
    }                                                                                                                  \
    double Preset##Name::scriptSpeed() const                                                                           \
    {                                                                                                                  \
        return 1.0;                                                                                                    \
    }

// For the ten picture presets the id repeats the preset's name.
SPLICERLY_TITLE_SCRIPT(Frame, "Frame")
SPLICERLY_TITLE_SCRIPT(HeartLabel, "HeartLabel")
SPLICERLY_TITLE_SCRIPT(DoodleFriendship, "DoodleFriendship")
SPLICERLY_TITLE_SCRIPT(RibbonTheEnd, "RibbonTheEnd")
SPLICERLY_TITLE_SCRIPT(LabelGeometric, "LabelGeometric")
SPLICERLY_TITLE_SCRIPT(RibbonAndStars, "RibbonAndStars")
SPLICERLY_TITLE_SCRIPT(SimpleStars, "SimpleStars")
SPLICERLY_TITLE_SCRIPT(SunLabel, "SunLabel")
SPLICERLY_TITLE_SCRIPT(Line, "Line")
SPLICERLY_TITLE_SCRIPT(TvExperts, "TvExperts")
// Saved projects hold the empty id of this preset; the provider runs "Empty" for it.
SPLICERLY_TITLE_SCRIPT(FadeInOut, "")
SPLICERLY_TITLE_SCRIPT(TwoLines, "Empty")
SPLICERLY_TITLE_SCRIPT(RollDown, "Empty")
SPLICERLY_TITLE_SCRIPT(RollUp, "Empty")
SPLICERLY_TITLE_SCRIPT(RollLeft, "Empty")
SPLICERLY_TITLE_SCRIPT(RollRight, "Empty")
SPLICERLY_TITLE_SCRIPT(Credits, "Credits")
SPLICERLY_TITLE_SCRIPT(Overlap, "Overlap")
SPLICERLY_TITLE_SCRIPT(Drifting, "Drifting")
SPLICERLY_TITLE_SCRIPT(Typewriter, "Empty")
SPLICERLY_TITLE_SCRIPT(ZoomOut, "Empty")
SPLICERLY_TITLE_SCRIPT(ZoomIn, "Empty")
SPLICERLY_TITLE_SCRIPT(SimpleText, "Empty")

#undef SPLICERLY_TITLE_SCRIPT

QList<Item> PresetFrame::items() const
{
    // The text comes before the picture here, whereas the other picture presets list their
    // pictures first.
    return {
        text("TITLE TEXT", { 120, white, center }, fadeInOut, { 337, 298, 0.625 }, 997),
        svg("Frame.svg", { 113, 269, 1.77 }),
    };
}

QList<Item> PresetHeartLabel::items() const
{
    // The two words need lines() and not text(), since "YOU" stands in a second paragraph.
    return {
        svg("HeartLabel.svg", { 347, 93, 1.998 }),
        lines({ QStringLiteral("ALWAYS LOVE"), QStringLiteral("YOU") }, { 50, white, center }, noRole,
            { 390, 246, 0.625 }, 803),
    };
}

QList<Item> PresetDoodleFriendship::items() const
{
    return {
        svg("DoodleFriendship.svg", { 237, 183, 1.998 }),
        text("FRIENDSHIP", { 80, white, center }, noRole, { 432, 317, 0.625 }, 707),
    };
}

QList<Item> PresetRibbonTheEnd::items() const
{
    return {
        svg("RibbonTheEnd.svg", { 193, 292, 1.998 }),
        text("The End", { 80, black, center }, fadeInOut, { 473, 311, 0.625 }, 481),
    };
}

QList<Item> PresetLabelGeometric::items() const
{
    return {
        svg("LabelGeometric.svg", { 346, 32, 1.998 }),
        text("BE", { 80, white, center }, fadeInOut, { 578, 176, 0.625 }, 185),
        text("HAPPY", { 80, white, center }, fadeInOut, { 523, 457, 0.625 }, 389),
    };
}

QList<Item> PresetRibbonAndStars::items() const
{
    // The 337 degrees equal 23 degrees counter-clockwise, as Qt counts positive angles clockwise
    // on a downward y axis. The text turns about its own origin, which stays at (469, 405).
    return {
        svg("RibbonAndStars.svg", { 303, 10, 1.332 }),
        text("BE HAPPY", { 100, black, center }, fadeInOut, { 469, 405, 0.625, 337 }, 684),
    };
}

QList<Item> PresetSimpleStars::items() const
{
    return {
        svg("SimpleStars.svg", { 255, 271, 1.998 }),
        text("THE END", { 80, white, center }, fadeInOut, { 473, 341, 0.625 }, 528),
    };
}

QList<Item> PresetSunLabel::items() const
{
    // Two pictures, the one numbered 2 first, then two names side by side: they share y 329 and
    // the width 600 and differ in x, 330 against 585.
    return {
        svg("SunLabel-2.svg", { 415, 140, 1.8 }),
        svg("SunLabel-1.svg", { 337, 45, 2.44 }),
        text("KATE", { 80, white, center }, fadeInOut, { 330, 329, 0.625 }, 600),
        text("JOHN", { 80, white, center }, fadeInOut, { 585, 329, 0.625 }, 600),
    };
}

QList<Item> PresetLine::items() const
{
    return {
        svg("Line.svg", { 229, 322, 1.998 }),
        text("Title", { 100, white, center }, fadeInOut, { 539, 218, 0.625 }, 326),
        text("Subtitle", { 80, white, center }, fadeInOut, { 497, 385, 0.625 }, 459),
    };
}

QList<Item> PresetTvExperts::items() const
{
    // The picture keeps its own size, scale 1, and is the only one with an outline colour other
    // than the default white.
    return {
        svg("TV.svg", { 34, 544, 1 }, red),
        text("Name", { 50, white, center }, fadeInOut, { 62, 546, 0.625 }, 220),
        text("Description", { 42, black, center }, fadeInOut, { 62, 617, 0.625 }, 340),
    };
}

QList<Item> PresetFadeInOut::items() const
{
    // Not built by titleTextHere, because its text width is 1015 instead of 990.
    return { text("Title text here", { 100, white, center }, fadeInOut, { 350, 293, 0.625 }, 1015) };
}

QList<Item> PresetTwoLines::items() const
{
    return {
        text("Title", { 100, white, center }, fadeInOut, { 574, 251, 0.625 }, 328),
        text("Subtitle", { 80, white, center }, fadeInOut, { 521, 372, 0.625 }, 482),
    };
}

QList<Item> PresetRollDown::items() const
{
    // The role names here and in the similar presets below must equal keys of
    // StandardRoles::table() as well.
    return titleTextHere("Roll Down", { 350, 296, 0.625 });
}

QList<Item> PresetRollUp::items() const
{
    return titleTextHere("Roll Up", { 350, 296, 0.625 });
}

QList<Item> PresetRollLeft::items() const
{
    return titleTextHere("Roll Left", { 350, 296, 0.625 });
}

QList<Item> PresetRollRight::items() const
{
    return titleTextHere("Roll Right", { 350, 296, 0.625 });
}

QList<Item> PresetCredits::items() const
{
    // One string used three times gives three equal paragraphs in a single item, so they move as
    // one block, while the title above is an item with its own "Roll Up".
    const QString line = QStringLiteral("Name Description");
    return {
        text("Title", { 100, white, center }, "Roll Up", { 555, 195, 0.625 }, 343),
        lines({ line, line, line }, { 80, white, center }, "Roll Up", { 342, 313, 0.625 }, 1031),
    };
}

QList<Item> PresetOverlap::items() const
{
    // The left text is aligned right and the right text left, so the two are set towards each
    // other.
    return {
        text("Title", { 120, white, right }, noRole, { 370, 272, 0.625 }, 400),
        text("Subtitle", { 100, yellow, left }, noRole, { 670, 289, 0.625 }, 585),
    };
}

QList<Item> PresetDrifting::items() const
{
    return {
        text("Title", { 120, white, center }, noRole, { 541, 205, 0.625 }, 375),
        text("Subtitle", { 100, yellow, center }, noRole, { 489, 333, 0.625 }, 561),
    };
}

QList<Item> PresetTypewriter::items() const
{
    return titleTextHere("Typewriter", { 350, 296, 0.625 });
}

QList<Item> PresetZoomOut::items() const
{
    return titleTextHere("Zoom Out", { 343, 278, 0.625 });
}

QList<Item> PresetZoomIn::items() const
{
    return titleTextHere("Zoom In", { 343, 278, 0.625 });
}

QList<Item> PresetSimpleText::items() const
{
    return titleTextHere(noRole, { 343, 278, 0.625 });
}

} // namespace Overlay
