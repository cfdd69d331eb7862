// Every stock transition as the program uses it: the catalogue's values, the settings factory's record, and the
// processing layer's renderer of that record; and the thumbnail every preset registers with.
#include "CollectionRecorder.h"
#include "SettingsRequester.h"

#include "logic/Transition/Catalogue.h"
#include "logic/Transition/Registrator.h"
#include "logic/Transition/SettingsFactory.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/ImplNames.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <cstdlib>
#include <functional>

namespace {

using Picture = boost::intrusive_ptr<Korrin::Proc::IDataVideo>;

// Builds a BGRA picture by asking colour(x, y) for red, green and blue at each pixel. Components
// must lie in 0 to 255, as the casts to a byte would wrap anything else.
Picture Draw(int width, int height, const std::function<std::array<int, 3>(int, int)>& colour)
{
    Picture picture = Korrin::Proc::DataVideoFF::Create(Korrin::Conf::PIXEL_FORMAT_BGRA, width, height, 1, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows are stepped by the picture's own line size, which may exceed width * 4.
            uint8_t* p = picture->GetData(0) + y * picture->GetLineSize(0) + x * 4;
            const auto c = colour(x, y);
            p[0] = static_cast<uint8_t>(c[2]), p[1] = static_cast<uint8_t>(c[1]), p[2] = static_cast<uint8_t>(c[0]);
            p[3] = 255;
        }
    return picture;
}

// Gives the largest difference between two bytes at the same place, alpha included, so 0 means
// identical pictures. The loops run over the size of a, so b must be at least as large.
int MaxDifference(Korrin::Proc::IDataVideo& a, Korrin::Proc::IDataVideo& b)
{
    int worst = 0;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        for (uint32_t i = 0; i < a.GetWidth() * 4; ++i)
            worst = std::max(
                worst, std::abs(a.GetData(0)[y * a.GetLineSize(0) + i] - b.GetData(0)[y * b.GetLineSize(0) + i]));
    return worst;
}

// Known colours, and pictures in which every pixel differs.
TEST(StockTransitions, EveryPresetShowsItsFirstPictureAtTheStartItsSecondAtTheEndAndRendersAlike)
{
    Transition::SettingsFactory factory;
    const auto effects = Korrin::Core::CoreManager::Instance()->GetEffectFactory();
    const std::pair<Picture, Picture> pairs[] = {
        { Draw(48, 27,
              [](int, int) {
                  return std::array { 20, 90, 200 };
              }),
            Draw(48, 27,
                [](int, int) {
                    return std::array { 230, 180, 30 };
                }) },
        { Draw(33, 19,
              [](int x, int y) {
                  // At the far corner, x = 32 and y = 18, this gives 224 and 234, and its
                  // counterpart below gives 31 and 16, so no component wraps.
                  return std::array { 40, x * 7, y * 13 };
              }),
            Draw(33, 19,
                [](int x, int y) {
                    return std::array { 210, 255 - x * 7, 250 - y * 13 };
                }) },
    };
    ASSERT_FALSE(Transition::catalogue().empty());
    for (const Transition::CatalogueEntry& entry : Transition::catalogue()) {
        SCOPED_TRACE(entry.name);
        const std::unique_ptr<Transition::Object> preset = entry.create();
        // The values go in before the requester exists, because its constructor already sends the
        // request and collects the reply.
        entry.assign(*preset);
        TransitionTest::SettingsRequester request(preset.get());
        // Null stands for no reply and also for more than one, so a preset answered twice fails
        // here too.
        ASSERT_TRUE(request.record());
        const auto effect
            = effects->CreateVideoTransitionEffect(request.record()->GetClassId(), Korrin::Proc::ImplNames::DEFAULT);
        ASSERT_TRUE(effect);
        effect->Initialize(*request.record());
        // One effect, initialised once, renders both pairs, so it must cope with the change from
        // 48 x 27 to 33 x 19.
        for (const auto& [a, b] : pairs) {
            EXPECT_LE(MaxDifference(*a, *effect->Render(*a, *b, 0.0)), 1);
            EXPECT_LE(MaxDifference(*b, *effect->Render(*a, *b, 1.0)), 1);
            // Two renders of the same halfway point must agree to the byte.
            EXPECT_EQ(0, MaxDifference(*effect->Render(*a, *b, 0.5), *effect->Render(*a, *b, 0.5)));
        }
    }
}

TEST(StockTransitions, EveryPresetRegistersWithItsThumbnail)
{
    TransitionTest::CollectionRecorder collection;
    Transition::Registrator::instance().registerTransitions();
    // Without this count a preset that failed to register would go unnoticed, as the loop sees
    // only the items that arrived.
    ASSERT_EQ(Transition::catalogue().size(), collection.items.size());
    for (const auto& item : collection.items) {
        SCOPED_TRACE(item.item->tag);
        ASSERT_TRUE(item.thumbnail);
        const QImage picture = item.thumbnail->toImage();
        EXPECT_FALSE(picture.isNull());
        EXPECT_EQ(QSize(160, 90), picture.size());
    }
}

} // namespace
