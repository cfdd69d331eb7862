// Start-up registration of the built-in titles into the title collection.
#include "StockFolder.h"
#include "TitleCollectionRecorder.h"

#include "logic/Overlay/PresetKeys.h"
#include "logic/Overlay/Registrator.h"

#include "Probe.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The order counts: the registration test compares these entry by entry with what arrives. The
// first ten, "Frame" to "TvExperts", are expected to be artistic and the thirteen from "FadeInOut"
// on to be basic, so a key moved across that border changes the category expected of it.
const char* const keys[] = { "Frame", "HeartLabel", "DoodleFriendship", "RibbonTheEnd", "LabelGeometric",
    "RibbonAndStars", "SimpleStars", "SunLabel", "Line", "TvExperts", "FadeInOut", "TwoLines", "RollDown", "RollUp",
    "RollLeft", "RollRight", "Credits", "Overlap", "Drifting", "Typewriter", "ZoomOut", "ZoomIn", "SimpleText" };

TEST(TitleRegistration, KeysAreTheNamesAndTheirDescriptions)
{
    using namespace Overlay::Presets;
    EXPECT_EQ(Overlay::ALL, "category_all");
    EXPECT_EQ(Overlay::BASIC, "category_basic");
    EXPECT_EQ(Overlay::ARTISTIC, "category_artistic");
    // Addresses rather than copies, so the loop reads the shared strings themselves; "ZoomIn", for
    // one, must be matched by "Desc ZoomIn".
    const std::pair<const std::string*, const std::string*> pairs[]
        = { { &PresetFrame, &PresetFrame_Desc }, { &PresetTvExperts, &PresetTvExperts_Desc },
              { &PresetFadeInOut, &PresetFadeInOut_Desc }, { &PresetZoomIn, &PresetZoomIn_Desc },
              { &PresetZoomOut, &PresetZoomOut_Desc }, { &PresetSimpleText, &PresetSimpleText_Desc } };
    for (const auto& [name, description] : pairs)
        EXPECT_EQ(*description, "Desc " + *name);
    EXPECT_EQ(PresetFrame, "Frame");
    EXPECT_EQ(PresetZoomIn, "ZoomIn"); // not the transition's "Cross Zoom - In"
}

// Everything in one test: the registrator is one for the process and logs its creation only once.
TEST(TitleRegistration, SendsTheCategoriesThenTheTwentyThreePresetsInOrder)
{
    TitleTest::StockFolder stock;
    // The recorder and the log capture have to stand before Register() runs, because the checks
    // below read what that call sends and logs.
    TitleTest::TitleCollectionRecorder collection;
    Probe::LogCapture log;
    {
        const Probe::Verbosity verbose(25);
        Overlay::Register();
    }
    const std::vector<std::string> created = log.texts("OverlayRegistrator: created");
    EXPECT_EQ(created.size(), 1u);

    EXPECT_TRUE(collection.categoriesBeforeItems);
    EXPECT_EQ(
        collection.categories, std::deque<std::string>({ "category_all", "category_basic", "category_artistic" }));
    // A wrong count ends the test here, since the loop uses the position in the collection as an
    // index into keys.
    ASSERT_EQ(collection.items.size(), std::size(keys));
    for (size_t i = 0; i < collection.items.size(); ++i) {
        const TitleTest::TitleCollectionRecorder::Item& item = collection.items[i];
        SCOPED_TRACE(keys[i]);
        ASSERT_TRUE(item.item);
        EXPECT_EQ(item.object, item.item);
        EXPECT_EQ(item.item->tag, keys[i]);
        EXPECT_EQ(item.item->description, std::string("Desc ") + keys[i]);
        EXPECT_FALSE(item.item->items.empty());
        EXPECT_TRUE(item.thumbnail.isNull()); // this program holds no previews: the presets come all the same
        // The border lies between i = 9, "TvExperts", and i = 10, "FadeInOut"; "category_all"
        // comes first for both kinds.
        EXPECT_EQ(item.categories,
            std::deque<std::string>({ "category_all", i < 10 ? "category_artistic" : "category_basic" }));
    }
    EXPECT_EQ(collection.items.front().item->scriptId, "Frame");
    EXPECT_EQ(collection.items.back().item->tag, "SimpleText");

    // Each record stays where the collection found it.
    const Overlay::Preset* frame = collection.items.front().item;
    // A second recorder takes the repeated registration by itself. It must get the full set again,
    // with "Frame" at the same address as before and no second creation logged.
    TitleTest::TitleCollectionRecorder again;
    Overlay::Registrator::instance()->registerPresets();
    ASSERT_EQ(again.items.size(), std::size(keys));
    EXPECT_EQ(again.items.front().item, frame);
    EXPECT_EQ(log.texts("OverlayRegistrator: created").size(), 1u);
}

} // namespace
