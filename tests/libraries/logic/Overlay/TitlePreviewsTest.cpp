// The compiled-in previews of the built-in titles: the registration finds one for every preset, all of one 16:9 size.
#include "TitleCollectionRecorder.h"

#include "logic/Overlay/Registrator.h"

#include <gtest/gtest.h>

namespace {

TEST(TitlePreviews, EveryRegisteredPresetHasItsPreviewAllOfOneSize)
{
    TitleTest::TitleCollectionRecorder collection;
    Overlay::Register();
    ASSERT_EQ(collection.items.size(), 23u);
    const QSize size = collection.items.front().thumbnail.size();
    EXPECT_EQ(size.width() * 9, size.height() * 16);
    for (const TitleTest::TitleCollectionRecorder::Item& item : collection.items) {
        SCOPED_TRACE(item.item->tag);
        EXPECT_FALSE(item.thumbnail.isNull());
        EXPECT_EQ(item.thumbnail.size(), size);
        // Each preview is its own picture, not one picture under every key.
        EXPECT_EQ(
            Types::Image(QString::fromStdString(":/overlays/" + item.item->tag)).toImage(), item.thumbnail.toImage());
    }
    EXPECT_NE(collection.items[0].thumbnail.toImage(), collection.items[1].thumbnail.toImage());
}

} // namespace
