// Collection containers: registering items, and the archive form that keeps only the items, the stock flag and the
// category map.
#include "EditorCollection/Container.h"
#include "Types/Image.h"

#include "serialize/Cloner.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

using Collection = EditorCollection::Container<Transition::Object>;
using Items = std::deque<const Transition::Object*>;

// Each test starts from a stock container where `first` is registered twice with `second` in
// between. That arrangement lets the tests tell registration order, repeated entries and a
// replaced thumbnail apart. The container lists the addresses of these members, not copies of
// them.
class Containers : public ::testing::Test
{
protected:
    Containers()
    {
        first.tag = "first";
        second.tag = "second";
        stock.stock = true;
        stock.categories = { "category_all", "category_basic", "category_artistic" };
        stock.addItem(&first, &oldThumbnail, { "category_all", "category_artistic" });
        stock.addItem(&second, &thumbnail, { "category_all" });
        // Same item and categories as the first call, but another thumbnail, so the lists grow
        // while the thumbnail entry is replaced.
        stock.addItem(&first, &thumbnail, { "category_all", "category_artistic" });
    }

    // The items and images are declared before `stock`, so they are destroyed after it and its
    // pointers stay valid throughout its life.
    Transition::Object first;
    Transition::Object second;
    const Types::Image oldThumbnail;
    const Types::Image thumbnail;
    Collection stock;
};

TEST_F(Containers, AnItemRegisteredTwiceIsListedTwiceWithItsLatestThumbnail)
{
    EXPECT_EQ(stock.items, Items({ &first, &second, &first }));
    ASSERT_EQ(stock.category2items.size(), 2u); // only keys that an item was filed under
    EXPECT_EQ(stock.category2items.begin()->first, "category_all");
    EXPECT_EQ(stock.category2items.at("category_all"), Items({ &first, &second, &first }));
    EXPECT_EQ(stock.category2items.at("category_artistic"), Items({ &first, &first }));
    EXPECT_EQ(stock.thumbnails.size(), 2u);
    EXPECT_EQ(stock.thumbnails.at(&first), &thumbnail);
    // Three names were assigned, yet "category_basic" has no key in `category2items`, because no
    // item was filed under it.
    EXPECT_EQ(stock.categories.size(), 3u);
}

TEST_F(Containers, TheArchiveKeepsItemsStockFlagAndCategoryMapOnly)
{
    Serialize::Cloner cloner;
    const std::unique_ptr<Collection> copy(cloner.clone(&stock));
    ASSERT_NE(copy, nullptr);
    // The copy lists one object at positions 0 and 2. The set reduces the three entries to two
    // addresses, so `release` deletes each copied item once.
    const std::set<const Transition::Object*> copies(copy->items.begin(), copy->items.end());
    const auto release = [&] {
        for (const Transition::Object* item : copies)
            delete item;
    };

    ASSERT_EQ(copy->items.size(), 3u);
    EXPECT_EQ(copies.size(), 2u); // the item listed twice is one object in the copy too
    EXPECT_EQ(copy->items[0], copy->items[2]);
    EXPECT_EQ(copy->items[0]->tag, "first");
    EXPECT_EQ(copy->items[1]->tag, "second");
    EXPECT_TRUE(copy->stock);
    // These are pointer comparisons: the category lists must refer to the same copied objects as
    // `items`, not to further copies of them.
    EXPECT_EQ(copy->category2items.at("category_all"), copy->items);
    EXPECT_EQ(copy->category2items.at("category_artistic"), Items({ copy->items[0], copy->items[0] }));
    EXPECT_TRUE(copy->categories.empty());
    EXPECT_TRUE(copy->thumbnails.empty());
    release();
}

} // namespace
