// The stock transition catalogue as the transition collection receives it: the categories, then every preset in
// order with its keys, kind, values, categories and thumbnail.
#include "CollectionRecorder.h"
#include "TokenArchive.h"

#include "logic/Transition/Kinds.h"
#include "logic/Transition/Registrator.h"

#include <QProcess>
#include <QResource>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using TransitionTest::CollectionRecorder;

// One expected preset, held as plain text so that a row can be compared with what the collection
// was sent without building a transition object. The rows are matched by position, not looked up
// by key.
struct PresetCase
{
    const char* key; // the name key, also the tag
    const char* kind;
    // Expected as the object's id. Presets of one kind share it, so it identifies the kind and not
    // the preset: the four Push rows all carry 22.
    unsigned int typeId;
    // Space-separated name=type:value entries in the order the body writes them, or an empty
    // string for a kind without values. The text is compared exactly, so the order of the entries,
    // the type letter and the spacing all count.
    const char* parameters; // as the kind's body holds them after registration
    // Compared as a sequence, so order matters as well as membership: the Slide rows end with
    // category_featured, while Crossfade has it second.
    std::deque<std::string> categories;
};

// Row order is the expected sending order, and it follows neither key nor typeId: Ripple (17)
// comes back after Snake (18) for the Warp rows. Keys are matched letter for letter, so their
// spelling has to stay as it is. A row added or moved also affects the totals in
// CategoriesHoldTheirPresets, the count of 91 in the last test, and the positions 2
// (KenBurnsIntense) and 10 (Origami2Flaps) used there.
const PresetCase presetCases[] = {
    { "FadeInFadeOut", "FadeInFadeOut", 1, "", { "category_all", "category_featured" } },
    { "Crossfade", "Crossfade", 2, "", { "category_all", "category_featured", "category_fade" } },
    { "KenBurnsIntense", "KenBurns", 3, "direction=u:5 fade=i:90 zoom=i:50",
        { "category_all", "category_featured", "category_fade" } },
    { "KenBurnsSharp", "KenBurns", 3, "direction=u:5 fade=i:5 zoom=i:50",
        { "category_all", "category_featured", "category_fade" } },
    { "KenBurnsSmooth", "KenBurns", 3, "direction=u:5 fade=i:50 zoom=i:5",
        { "category_all", "category_featured", "category_fade" } },
    { "BlurIn", "Blur", 4, "blurType=i:0", { "category_all", "category_featured", "category_crossblur" } },
    { "BlurInOut", "Blur", 4, "blurType=i:2", { "category_all", "category_featured", "category_crossblur" } },
    { "BlurOut", "Blur", 4, "blurType=i:1", { "category_all", "category_featured", "category_crossblur" } },
    { "Origami4PleatsRight", "OrigamiPleats", 5, "direction=u:1 num=u:4", { "category_all", "category_geometric" } },
    { "OrigamiValley", "OrigamiValley", 6, "", { "category_all", "category_geometric" } },
    { "Origami2Flaps", "OrigamiFlips", 7, "num=u:2 direction=i:0", { "category_all", "category_geometric" } },
    { "SmearDown", "Smear", 8, "direction=u:0", { "category_all", "category_fade" } },
    { "SmearLeft", "Smear", 8, "direction=u:1", { "category_all", "category_fade" } },
    { "SmearLeftDown", "Smear", 8, "direction=u:2", { "category_all", "category_fade" } },
    { "SmearRight", "Smear", 8, "direction=u:3", { "category_all", "category_fade" } },
    { "SmearRightDown", "Smear", 8, "direction=u:6", { "category_all", "category_fade" } },
    { "SmearUp", "Smear", 8, "direction=u:5", { "category_all", "category_fade" } },
    { "BarnDoorCorners", "BarnDoor", 9, "direction=u:5", { "category_all", "category_geometric" } },
    { "BarnDoorHorisontal", "BarnDoor", 9, "direction=u:0", { "category_all", "category_geometric" } },
    { "BarnDoorVertical", "BarnDoor", 9, "direction=u:3", { "category_all", "category_geometric" } },
    { "CircleOut", "Circle", 10, "direction=u:1", { "category_all", "category_circle" } },
    { "CircleIn", "Circle", 10, "direction=u:0", { "category_all", "category_circle" } },
    { "SlidingDoorVertical", "SlidingDoor", 11, "direction=u:0", { "category_all", "category_geometric" } },
    { "SlidingDoorHorisontal", "SlidingDoor", 11, "direction=u:1", { "category_all", "category_geometric" } },
    { "SlideRight", "Slide", 12, "direction=u:0", { "category_all", "category_geometric", "category_featured" } },
    { "SlideDown", "Slide", 12, "direction=u:3", { "category_all", "category_geometric", "category_featured" } },
    { "SlideRightDown", "Slide", 12, "direction=u:4", { "category_all", "category_geometric", "category_featured" } },
    { "RadialClockwise", "Radial", 13, "direction=u:0", { "category_all", "category_geometric" } },
    { "RadialCounterclockwise", "Radial", 13, "direction=u:1", { "category_all", "category_geometric" } },
    { "DirectCrossFadeUp", "DirectCrossFade", 14, "direction=u:0 smoothPart=d:1", { "category_all", "category_fade" } },
    { "DirectCrossFadeDown", "DirectCrossFade", 14, "direction=u:1 smoothPart=d:1",
        { "category_all", "category_fade" } },
    { "DirectCrossFadeLeftUp", "DirectCrossFade", 14, "direction=u:4 smoothPart=d:1",
        { "category_all", "category_fade" } },
    { "DirectCrossFadeRightUp", "DirectCrossFade", 14, "direction=u:6 smoothPart=d:1",
        { "category_all", "category_fade" } },
    { "DirectCrossFadeLeft", "DirectCrossFade", 14, "direction=u:2 smoothPart=d:1",
        { "category_all", "category_fade" } },
    { "DirectCrossFadeRight", "DirectCrossFade", 14, "direction=u:3 smoothPart=d:1",
        { "category_all", "category_fade" } },
    { "WipeCornerRightSmooth", "Wipe", 15, "direction=u:8 smoothWidth=i:0", { "category_all", "category_wipe" } },
    { "WipeDownSmooth", "Wipe", 15, "direction=u:1 smoothWidth=i:0", { "category_all", "category_wipe" } },
    { "WipeRightSmooth", "Wipe", 15, "direction=u:3 smoothWidth=i:0", { "category_all", "category_wipe" } },
    { "WipeRightDownSmooth", "Wipe", 15, "direction=u:7 smoothWidth=i:0", { "category_all", "category_wipe" } },
    { "MatrixMediumBlocksSmooth", "Matrix", 16, "blockCount=u:2 smoothness=u:2",
        { "category_all", "category_blocks" } },
    { "MatrixSmallBlocksSmooth", "Matrix", 16, "blockCount=u:19 smoothness=u:2",
        { "category_all", "category_blocks" } },
    { "Ripple2WavesFromCenter", "Ripple", 17,
        "ampMode=u:64 amplitude=u:32 period=u:10 waveCount=u:2 center=i:4 mode=i:0",
        { "category_all", "category_ripple" } },
    { "Ripple2WavesRightUp", "Ripple", 17, "ampMode=u:64 amplitude=u:32 period=u:35 waveCount=u:2 center=i:2 mode=i:0",
        { "category_all", "category_ripple" } },
    { "Ripple3WavesLeftDown", "Ripple", 17, "ampMode=u:64 amplitude=u:32 period=u:35 waveCount=u:3 center=i:1 mode=i:0",
        { "category_all", "category_ripple" } },
    { "Ripple4WavesRightDown", "Ripple", 17,
        "ampMode=u:64 amplitude=u:32 period=u:10 waveCount=u:4 center=i:0 mode=i:0",
        { "category_all", "category_ripple" } },
    { "SnakeThinSharp", "Snake", 18, "thickness=u:4 smoothness=u:6", { "category_all", "category_wipe" } },
    { "SnakeMidThickSmooth", "Snake", 18, "thickness=u:2 smoothness=u:0", { "category_all", "category_wipe" } },
    { "SnakeTickSmooth", "Snake", 18, "thickness=u:1 smoothness=u:2", { "category_all", "category_wipe" } },
    { "Warp1WaveFromCenter", "Ripple", 17, "ampMode=u:48 amplitude=u:48 period=u:64 waveCount=u:1 center=i:4 mode=i:1",
        { "category_all", "category_warp" } },
    { "Warp2WavesLeftDown", "Ripple", 17, "ampMode=u:48 amplitude=u:48 period=u:64 waveCount=u:2 center=i:1 mode=i:1",
        { "category_all", "category_warp" } },
    { "Warp3WavesRightUp", "Ripple", 17, "ampMode=u:48 amplitude=u:48 period=u:64 waveCount=u:3 center=i:2 mode=i:1",
        { "category_all", "category_warp" } },
    { "Cross Zoom - In", "Zoom", 19, "mode=u:0", { "category_all", "category_featured", "category_zoom" } },
    { "Cross Zoom - Out", "Zoom", 19, "mode=u:1", { "category_all", "category_zoom" } },
    { "Cross Zoom - In - Out", "Zoom", 19, "mode=u:2", { "category_all", "category_zoom" } },
    { "Scale - In", "Scale", 20, "mode=u:0", { "category_all", "category_zoom" } },
    { "Scale - Out", "Scale", 20, "mode=u:1", { "category_all", "category_zoom" } },
    { "Blinds - Down", "Blinds", 21, "mode=u:0", { "category_all", "category_geometric" } },
    { "Push - Right", "Push", 22, "mode=u:1", { "category_all", "category_geometric" } },
    { "Push - Left", "Push", 22, "mode=u:0", { "category_all", "category_geometric" } },
    { "Push - Down", "Push", 22, "mode=u:2", { "category_all", "category_geometric" } },
    { "Push - Up", "Push", 22, "mode=u:3", { "category_all", "category_geometric" } },
    { "Lens - Right Down", "Lens", 23, "mode=u:0", { "category_all", "category_zoom" } },
    { "Lens - Right Up", "Lens", 23, "mode=u:1", { "category_all", "category_zoom" } },
    { "Lens - From Center", "Lens", 23, "mode=u:2", { "category_all", "category_zoom" } },
    { "Spiral - Left Up", "Spiral", 24, "mode=u:1", { "category_all", "category_warp" } },
    { "Spiral - Right Down", "Spiral", 24, "mode=u:0", { "category_all", "category_warp" } },
    { "Spiral - From Center", "Spiral", 24, "mode=u:2", { "category_all", "category_warp" } },
    { "Disintegrate", "Disintegrate", 25, "size=u:2", { "category_all", "category_artistic" } },
    { "Shatter - Large Blocks", "Shatter", 32, "size=u:2 dir=u:0", { "category_all", "category_artistic" } },
    { "Shatter - Large Blocks Down", "Shatter", 32, "size=u:2 dir=u:2", { "category_all", "category_artistic" } },
    { "Shatter - Medium Blocks", "Shatter", 32, "size=u:4 dir=u:0", { "category_all", "category_artistic" } },
    { "Shatter - Small Blocks Up", "Shatter", 32, "size=u:8 dir=u:1", { "category_all", "category_artistic" } },
    { "Ripple - Smooth", "RippleSmooth", 33, "freq=i:30 ampl=i:60", { "category_all", "category_ripple" } },
    { "Pinwheel - 13", "Pinwheel", 34, "num=i:13 freq=i:50 ampl=i:50 smooth=i:100",
        { "category_all", "category_warp" } },
    { "Pinwheel - 5", "Pinwheel", 34, "num=i:5 freq=i:50 ampl=i:50 smooth=i:100", { "category_all", "category_warp" } },
    { "Roll - Left", "Roll", 36, "size=i:10 dir=i:0 type=i:0", { "category_all", "category_artistic" } },
    { "Roll - Thick Unroll Down", "Roll", 36, "size=i:18 dir=i:3 type=i:1", { "category_all", "category_artistic" } },
    { "Twist - Down", "Twist", 37, "type=i:0", { "category_all", "category_warp" } },
    { "Twist - Left", "Twist", 37, "type=i:1", { "category_all", "category_warp" } },
    { "Twist - Left Down", "Twist", 37, "type=i:2", { "category_all", "category_warp" } },
    { "Twist - Left Up", "Twist", 37, "type=i:3", { "category_all", "category_warp" } },
    { "Twist - Right", "Twist", 37, "type=i:4", { "category_all", "category_warp" } },
    { "Twist - Right Down", "Twist", 37, "type=i:5", { "category_all", "category_warp" } },
    { "Twist - Right Up", "Twist", 37, "type=i:6", { "category_all", "category_warp" } },
    { "Twist - Up", "Twist", 37, "type=i:7", { "category_all", "category_warp" } },
    { "Waterbrush - Smooth", "Waterbrush", 35, "angle=i:-100 size=i:45 rough=i:0",
        { "category_all", "category_artistic" } },
    { "Waterbrush - Rough", "Waterbrush", 35, "angle=i:93 size=i:45 rough=i:30",
        { "category_all", "category_artistic" } },
    { "Page Turn - Left Up", "Pageturn", 38, "dir=i:0 type=i:0", { "category_all", "category_artistic" } },
    { "Page Turn - Right Up", "Pageturn", 38, "dir=i:1 type=i:0", { "category_all", "category_artistic" } },
    { "Page Turn 2 - Left Up", "Pageturn", 38, "dir=i:0 type=i:1", { "category_all", "category_artistic" } },
    { "Page Turn 2 - Right Up", "Pageturn", 38, "dir=i:1 type=i:1", { "category_all", "category_artistic" } },
};

// The category list in the order it must be received. It is compared as a whole, so a missing,
// extra or swapped key fails the check.
const std::deque<std::string> categoryKeys { "category_all", "category_artistic", "category_featured", "category_fade",
    "category_crossblur", "category_circle", "category_blocks", "category_geometric", "category_ripple",
    "category_warp", "category_wipe", "category_zoom" };

// Thumbnails for two presets, as compiled resources under ":/transitions/": pictures made by ffmpeg, registered once.
QSize registerThumbnails()
{
    // Initialising a static from a lambda runs the external programs once per process. Later calls
    // return the stored size, which is invalid if registering the resource failed.
    static const QSize size = [] {
        // Static, so that the folder lasts beyond the lambda: QTemporaryDir deletes its contents
        // when destroyed, and the registered .rcc file lies in it.
        static QTemporaryDir folder;
        const QString picture = folder.filePath("thumbnail.png");
        // execute() blocks until ffmpeg ends, so the picture is written before rcc needs it. The
        // 48x27 asked for here must agree with the QSize returned below, which the thumbnail test
        // compares with the loaded images.
        QProcess::execute(
            "ffmpeg", { "-v", "error", "-f", "lavfi", "-i", "testsrc=size=48x27", "-frames:v", "1", "-y", picture });
        QFile qrc(folder.filePath("thumbnails.qrc"));
        qrc.open(QIODevice::WriteOnly);
        // A single arg() call replaces both %1 markers, so the two entries share one picture. The
        // alias replaces the file's path as the resource name, which gives names such as
        // ":/transitions/Cross Zoom - In", with the spaces kept and no extension.
        qrc.write(QString(R"(<RCC><qresource prefix="/transitions">
<file alias="Cross Zoom - In">%1</file>
<file alias="BarnDoorHorisontal">%1</file>
</qresource></RCC>)")
                      .arg(picture)
                      .toUtf8());
        // Closing flushes the text to disk. Without it rcc, a separate process, could read an
        // empty or partial file.
        qrc.close();
        const QString rcc = folder.filePath("thumbnails.rcc");
        // With -binary, rcc writes a resource file that can be registered at run time instead of
        // C++ source to be compiled in.
        QProcess::execute(RCC_PROGRAM, { "-binary", qrc.fileName(), "-o", rcc });
        // A default QSize is -1 by -1 and so not valid, which is how a failed registration reaches
        // the caller's isValid() check.
        return QResource::registerResource(rcc) ? QSize(48, 27) : QSize();
    }();
    return size;
}

// Builds the complete body text expected for a row, with the base object's id, tag and description
// first and the kind's own values after it. SmearDown gives "Smear{
// BaseOfObject=Transition::Object{ id=u:8 tag=s:SmearDown description=s:Desc SmearDown }
// direction=u:0 }".
std::string bodyOf(const PresetCase& row)
{
    // The separating space is added only when there are parameters. For FadeInFadeOut, which has
    // none, the text ends in "} }" with one space between the braces, where an unconditional
    // separator would leave two and fail the comparison.
    return std::string(row.kind) + "{ BaseOfObject=Transition::Object{ id=u:" + std::to_string(row.typeId) + " tag=s:"
        + row.key + " description=s:Desc " + row.key + " }" + (*row.parameters ? " " : "") + row.parameters + " }";
}

// Walks the received items and the table in step, so a preset sent out of place fails at its own
// index, even if the set of presets is complete.
TEST(TransitionCatalogue, SendsTheCategoriesThenEveryPresetInOrder)
{
    // The recorder has to exist before registerTransitions() runs. The call is given no reference
    // to it, and what is sent during the call is what the checks below read.
    CollectionRecorder collection;
    Transition::Registrator::instance().registerTransitions();

    EXPECT_EQ(collection.categories, categoryKeys);
    EXPECT_TRUE(collection.categoriesBeforeItems);
    // Fatal on a mismatch, because the loop uses the index of the received items to read the table
    // and would run past its end if more had arrived.
    ASSERT_EQ(collection.items.size(), std::size(presetCases));
    for (size_t i = 0; i < collection.items.size(); ++i) {
        const PresetCase& row = presetCases[i];
        const CollectionRecorder::Item& item = collection.items[i];
        // Adds the preset's key to each failure message in this pass, since the index alone would
        // not tell which row differs.
        SCOPED_TRACE(row.key);
        // Stops before the pointer is dereferenced below. The value checks that follow are
        // non-fatal, so one run reports each difference in a row.
        ASSERT_TRUE(item.item);
        EXPECT_EQ(item.object, item.item);
        EXPECT_EQ(item.item->tag, row.key);
        EXPECT_EQ(item.item->description, "Desc " + item.item->tag);
        EXPECT_EQ(item.item->id, row.typeId);
        // Compares the serialised object, which covers the kind and its values without a cast to
        // each concrete type. It repeats the id, tag and description checks above, which give
        // shorter messages when only one of those is wrong.
        EXPECT_EQ(ModelTest::writeBody(*item.item).text(), bodyOf(row));
        EXPECT_EQ(item.categories, row.categories);
        // Only the pointer is checked here. A preset without a picture is still sent an image
        // object, and whether that image is empty is the thumbnail test's concern.
        ASSERT_TRUE(item.thumbnail);
    }
}

// Tallies the presets per category from the received items, independently of the table, so a wrong
// category copied into a row as well would still show up in the totals.
TEST(TransitionCatalogue, CategoriesHoldTheirPresets)
{
    CollectionRecorder collection;
    Transition::Registrator::instance().registerTransitions();
    std::map<std::string, int> sizes;
    for (const CollectionRecorder::Item& item : collection.items)
        for (const std::string& category : item.categories)
            ++sizes[category];
    // The map is compared whole, so an unexpected category fails too. A preset counts once in each
    // of its categories: the 12 in category_featured are FadeInFadeOut, Crossfade, three KenBurns,
    // three Blur, three Slide and "Cross Zoom - In".
    const std::map<std::string, int> expected { { "category_all", 91 }, { "category_geometric", 18 },
        { "category_fade", 16 }, { "category_warp", 16 }, { "category_artistic", 13 }, { "category_featured", 12 },
        { "category_zoom", 8 }, { "category_wipe", 7 }, { "category_ripple", 5 }, { "category_crossblur", 3 },
        { "category_blocks", 2 }, { "category_circle", 2 } };
    EXPECT_EQ(sizes, expected);
}

TEST(TransitionCatalogue, ThumbnailsAreTheResourcesNamedByTheKeyAsItStands)
{
    // The resources are registered before the catalogue, so that they are there when a thumbnail
    // is looked up by its key.
    const QSize size = registerThumbnails();
    ASSERT_TRUE(size.isValid());
    CollectionRecorder collection;
    Transition::Registrator::instance().registerTransitions();
    ASSERT_EQ(collection.items.size(), std::size(presetCases));
    std::set<const Types::Image*> pictures;
    for (const CollectionRecorder::Item& item : collection.items) {
        const std::string& key = item.item->tag;
        // One key with spaces and a dash and one plain key, matching the two aliases in
        // registerThumbnails(). The first would stay empty if the key were altered on its way to a
        // resource name.
        const bool shipped = key == "Cross Zoom - In" || key == "BarnDoorHorisontal";
        EXPECT_EQ(item.thumbnail->isNull(), !shipped) << key;
        if (shipped)
            EXPECT_EQ(item.thumbnail->size(), size) << key;
        // insert() reports false for a pointer already in the set, so this requires a separate
        // image object for each preset, including the 89 whose image is empty.
        EXPECT_TRUE(pictures.insert(item.thumbnail).second) << key;
    }
}

// Registers twice with edits in between. The same objects must come back, with the values that the
// catalogue gives restored and one that it does not give left as edited.
TEST(TransitionCatalogue, RegisteringAgainReusesThePresetsAndGivesTheirValuesAgain)
{
    std::vector<const Transition::Object*> presets;
    {
        // The inner scope ends this recorder before the second is created. The preset pointers are
        // used after it, so the presets must not belong to the recorder.
        CollectionRecorder first;
        Transition::Registrator::instance().registerTransitions();
        for (const CollectionRecorder::Item& item : first.items)
            presets.push_back(item.item);
    }
    // Guards the fixed indexes below, which follow the order of presetCases.
    ASSERT_EQ(presets.size(), 91u);
    // The recorder hands out const objects, so constness is cast away to edit them. The
    // dynamic_cast gives null if another kind stands at that index, and the ASSERT_TRUE below
    // stops the test then.
    auto* flaps = const_cast<Transition::OrigamiFlips*>(dynamic_cast<const Transition::OrigamiFlips*>(presets[10]));
    auto* kenBurns = const_cast<Transition::KenBurns*>(dynamic_cast<const Transition::KenBurns*>(presets[2]));
    ASSERT_TRUE(flaps && kenBurns);
    flaps->num = 9;
    flaps->direction = 7;
    kenBurns->fade = 1;
    kenBurns->tag = "edited";

    CollectionRecorder second;
    Transition::Registrator::instance().registerTransitions();
    ASSERT_EQ(second.items.size(), presets.size());
    // Compares addresses, not contents: a new object with equal values would fail.
    for (size_t i = 0; i < presets.size(); ++i)
        EXPECT_EQ(second.items[i].item, presets[i]);
    // Back from the edited 1 to the 90 listed for KenBurnsIntense. The tag and the flaps' num are
    // restored in the same way.
    EXPECT_EQ(kenBurns->fade, 90);
    EXPECT_EQ(kenBurns->tag, "KenBurnsIntense");
    EXPECT_EQ(flaps->num, 2u);
    EXPECT_EQ(flaps->direction, 7); // the catalogue never gives Origami2Flaps a direction
    // Puts back the direction=i:0 that the table expects. Registration reuses this object and
    // leaves its direction alone, so a 7 left here would fail the catalogue comparison if that
    // test ran later in the same process.
    flaps->direction = 0;
}

} // namespace
