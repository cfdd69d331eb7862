// The collection controller with the views of collections: a creator that hands over containers as a collection
// scene does, registrations and stock requests as the catalogues and the slideshow dialog send them, and the item
// hooks every view of a container receives.
#include "logic/EditorCollection/Controller.h"

#include "Probe.h"

#include "Connection/Synchronizer.h"
#include "Types/Image.h"

#include "serialize/Cloner.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Item = Transition::Object;
using Collection = EditorCollection::Container<Item>;
using Items = std::deque<const Item*>;

// A view of containers that records its item hooks and, like a collection scene, creates containers and hands them
// over by request; it removes them by request and deletes them when it goes.
class Creator : public EditorCollection::View<Item>
{
public:
    // The initializer names Agent although it is not a direct base, so Agent is a virtual base and
    // the most derived class has to construct it.
    Creator()
        : Message::Details::Agent("Creator")
    { }
    // Asks for removal first, then lets the member list delete the containers, so nobody is left
    // holding a container that is about to vanish. The check skips containers already taken out by
    // remove() and those the controller refused, such as a second stock container.
    ~Creator() override
    {
        for (const auto& container : created) {
            if (collectionIsObserved(container.get()))
                doRemove(container.get());
        }
    }

    // The container stays owned by this view, so the returned pointer remains valid after remove()
    // and even when the add was refused. Growing the vector moves only the owning pointers, never
    // the containers.
    Collection* create(bool stock)
    {
        created.push_back(std::make_unique<Collection>());
        // Set directly, because the container has not been handed over yet. The controller must
        // find the mark in place when the add arrives, or the container would join as a plain one.
        created.back()->stock = stock;
        doAdd(created.back().get(), false);
        return created.back().get();
    }
    // All that the callback does travels as one change: setting both items and category2items
    // yields a single "changed" hook. The result can be read as soon as this returns.
    void edit(const Collection* container, const std::function<void(Collection&)>& edit)
    {
        auto chain = collectionChange(container);
        edit(*chain.value);
    }
    void remove(const Collection* container) { doRemove(container); }
    bool knows(const Collection* container) const { return collectionIsObserved(container); }
    bool isSelectable(const Item* item) const { return selection().selectables.count(item) != 0; }
    // The selection change is a temporary that ends with this statement, so no change stays open
    // when the caller reads the selection next.
    void select(const Item* item) { selectionChange().select(item); }
    bool isSelected(const Item* item) const { return selection().selected.count(item) != 0; }

    // The hook names in order of arrival, across all containers this view watches; the item lists
    // themselves go to added and removed.
    std::vector<std::string> hooks;
    std::vector<Items> added;
    std::vector<Items> removed;
    // Counts whole-container changes, including the one an add causes, so a test that counts
    // registrations resets it first.
    int containerChanges = 0;

protected:
    void collectionChanged(const Collection*, const Collection*, const Collection*) override { ++containerChanges; }
    void itemsChanged(const Collection*) override { hooks.push_back("changed"); }
    void itemsAdded(const Items& items) override
    {
        hooks.push_back("added");
        added.push_back(items);
    }
    void itemsRemoved(const Items& items) override
    {
        hooks.push_back("removed");
        removed.push_back(items);
    }

private:
    std::vector<std::unique_ptr<Collection>> created;
};

// The catalogues' and the slideshow dialog's side of the messages.
class Catalogue : public Message::Publisher<EditorCollection::RegisterItemRequest<Item>,
                      EditorCollection::RegisterCategoriesRequest<Item>, EditorCollection::GetStockItemsRequest<Item>>,
                  public Message::Subscriber<EditorCollection::GetStockItemsNotification<Item>>
{
public:
    Catalogue()
        : Message::Details::Agent("Catalogue")
    {
        // The cast gives the null literal the type const Item*, which a bare nullptr does not
        // have.
        subscribe(static_cast<const Item*>(nullptr));
    }
    void categories(std::deque<std::string> keys)
    {
        publish(EditorCollection::RegisterCategoriesRequest<Item>(std::move(keys)));
    }
    void item(const Item* item, const Types::Image* thumbnail, std::deque<std::string> keys)
    {
        publish(EditorCollection::RegisterItemRequest<Item>(item, thumbnail, std::move(keys)));
    }
    // An answer, if one comes, is already in answers when this returns. Without a stock container
    // none comes, so callers must check before reading front() or back().
    void askForStock() { publish(EditorCollection::GetStockItemsRequest<Item>()); }
    void notify(const EditorCollection::GetStockItemsNotification<Item>& answer) override
    {
        // Stores a copy, so later changes to the stock container do not alter answers already
        // recorded.
        answers.push_back(answer.items);
    }

    std::vector<Items> answers;
};

// Member order matters: destruction runs backwards, so the creator sends its removal requests
// while the controller and the synchronizer still exist, and the items outlive the creator's
// containers that point to them.
class Collections : public ::testing::Test
{
protected:
    // The tags let a test recognise an item after cloning, when its address is different.
    Collections()
    {
        a.tag = "a";
        b.tag = "b";
        c.tag = "c";
    }

    Connection::Synchronizer synchronizer;
    EditorCollection::Controller<Item> controller;
    Item a, b, c;
    Creator creator;
    Catalogue catalogue;
};

// Each registration appends, even for an item already present, so a, b, a gives three entries.
// Thumbnails are kept per item instead: the second one for a replaces the first, leaving two. The
// category map gains a key only when an item is filed under it, so "category_basic" has no entry.
TEST_F(Collections, TheStockContainerCollectsRegistrationsOneChangeEach)
{
    const Collection* stock = creator.create(true);
    ASSERT_EQ(controller.stockContainer(), stock);
    ASSERT_TRUE(creator.knows(stock));
    creator.containerChanges = 0; // the add
    const Types::Image first(4, 4);
    const Types::Image latest(8, 8);

    catalogue.categories({ "category_all", "category_basic", "category_artistic" });
    EXPECT_EQ(creator.containerChanges, 0); // written without a notification
    catalogue.item(&a, &first, { "category_all", "category_artistic" });
    catalogue.item(&b, nullptr, { "category_all" });
    catalogue.item(&a, &latest, { "category_all", "category_artistic" });

    EXPECT_EQ(creator.containerChanges, 3);
    EXPECT_EQ(creator.hooks, std::vector<std::string>({ "changed", "added", "changed", "added", "changed", "added" }));
    EXPECT_EQ(stock->items, Items({ &a, &b, &a }));
    EXPECT_EQ(stock->categories, std::deque<std::string>({ "category_all", "category_basic", "category_artistic" }));
    ASSERT_EQ(stock->category2items.size(), 2u);
    EXPECT_EQ(stock->category2items.at("category_artistic"), Items({ &a, &a }));
    EXPECT_EQ(controller.thumbnailImages().size(), 2);
    ASSERT_EQ(stock->thumbnails.size(), 2u);
    EXPECT_EQ(stock->thumbnails.at(&a)->width(), 8); // the controller's copy of the latest thumbnail
    EXPECT_NE(stock->thumbnails.at(&a), &latest);
    EXPECT_TRUE(stock->thumbnails.at(&b)->isNull()); // a null thumbnail is accepted
    EXPECT_TRUE(creator.isSelectable(&a));

    // Sent again, the categories replace the list, still without a notification.
    catalogue.categories({ "category_all" });
    EXPECT_EQ(creator.containerChanges, 3);
    EXPECT_EQ(stock->categories, std::deque<std::string>({ "category_all" }));
}

// An item counts as added or removed when its number of occurrences differs, not its position.
// From a, a, b to a, b, the count of a falls from 2 to 1 and is reported once, while b stays at 1
// and is not.
TEST_F(Collections, ChangesOfTheItemsBecomeItemHooksByOccurrenceCount)
{
    struct Case
    {
        const char* name;
        Items before;
        Items after;
        std::vector<std::string> hooks;
        Items added;
        Items removed;
    };
    // The set sorts by address, the order in which the hooks report several items. The three are
    // fixture members declared a, b, c, so b lies between low and high.
    std::set<const Item*> byAddress { &a, &b, &c };
    const Item* low = *byAddress.begin();
    const Item* high = *byAddress.rbegin();
    const std::vector<Case> cases {
        { "one left, one joined", { &a, &b }, { &b, &c }, { "changed", "added", "removed" }, { &c }, { &a } },
        { "a reorder", { &a, &b }, { &b, &a }, { "changed" }, {}, {} },
        { "a duplicate", { &a }, { &a, &a }, { "changed", "added" }, { &a }, {} },
        { "a duplicate gone", { &a, &a, &b }, { &a, &b }, { "changed", "removed" }, {}, { &a } },
        { "categories only", { &a }, { &a }, {}, {}, {} },
        { "two joined, by address", {}, { high, low }, { "changed", "added" }, { low, high }, {} },
        { "all gone, by address", { high, &b, low }, {}, { "changed", "removed" }, {}, { low, &b, high } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new observer for each case starts with empty records, whereas the creator's records
        // pile up over all cases.
        Creator observer;
        const Collection* container = creator.create(false);
        creator.edit(container, [&](Collection& c) { c.items = test.before; });
        observer.collectionObserve(container);
        EXPECT_TRUE(observer.hooks.empty()); // a container that comes with items reports none

        // The category map is written in every case, so "categories only" is still a real change
        // of the container, yet one that must raise no item hook.
        creator.edit(container, [&](Collection& c) {
            c.items = test.after;
            c.category2items["category_all"] = test.after;
        });
        EXPECT_EQ(observer.hooks, test.hooks);
        // Calling front() on an empty vector is undefined, so no report is read as an empty list.
        // Comparing the first report is enough, since the hook list above already fixes how many
        // there were.
        EXPECT_EQ(observer.added.empty() ? Items() : observer.added.front(), test.added);
        EXPECT_EQ(observer.removed.empty() ? Items() : observer.removed.front(), test.removed);
        observer.collectionForget(container);
        creator.remove(container);
    }
}

TEST_F(Collections, AnItemThatLeavesTheCollectionLeavesTheSelection)
{
    const Collection* stock = creator.create(true);
    catalogue.item(&a, nullptr, { "category_all" });
    catalogue.item(&b, nullptr, { "category_all" });
    creator.select(&a);
    ASSERT_TRUE(creator.isSelected(&a));
    // Replaces the list without a, and the selection has to follow without any request to unselect
    // it.
    creator.edit(stock, [&](Collection& c) { c.items = { &b }; });
    EXPECT_FALSE(creator.isSelectable(&a));
    EXPECT_FALSE(creator.isSelected(&a));
    EXPECT_TRUE(creator.isSelectable(&b));
}

TEST_F(Collections, OneStockContainerPerType)
{
    const Collection* stock = creator.create(true);
    const Collection* second = creator.create(true);
    EXPECT_EQ(controller.stockContainer(), stock);
    EXPECT_FALSE(creator.knows(second)); // refused: not stored, not announced
    EXPECT_EQ(controller.containers().size(), 1);

    // A plain container made stock by a change takes the mark from the old one.
    const Collection* plain = creator.create(false);
    // The controller clears the old mark in the creator's own container, so it can be read through
    // the stock pointer. Taking the mark off plain later does not hand it back: both containers
    // remain and neither is stock.
    creator.edit(plain, [](Collection& c) { c.stock = true; });
    EXPECT_EQ(controller.stockContainer(), plain);
    EXPECT_FALSE(stock->stock);
    creator.edit(plain, [](Collection& c) { c.stock = false; });
    EXPECT_EQ(controller.stockContainer(), nullptr);
    EXPECT_EQ(controller.containers().size(), 2);
}

TEST_F(Collections, StockItemsAreAnsweredOnlyFromAStockContainer)
{
    catalogue.askForStock();
    EXPECT_TRUE(catalogue.answers.empty()); // no stock container, no answer

    Probe::LogCapture log;
    catalogue.categories({ "category_all" }); // nowhere to write them
    EXPECT_FALSE(log.texts("CollectionController: categories").empty());

    // An empty stock container still answers, with an empty list, which differs from the silence
    // before it existed.
    const Collection* stock = creator.create(true);
    catalogue.askForStock();
    ASSERT_FALSE(catalogue.answers.empty());
    EXPECT_TRUE(catalogue.answers.back().empty());

    catalogue.item(&a, nullptr, { "category_all" });
    catalogue.item(&b, nullptr, { "category_all" });
    catalogue.item(&a, nullptr, { "category_all" });
    // Drops the earlier empty answer, which would fail the comparison with the filled container
    // below.
    catalogue.answers.clear();
    catalogue.askForStock();
    ASSERT_FALSE(catalogue.answers.empty());
    for (const Items& answer : catalogue.answers)
        EXPECT_EQ(answer, stock->items);
    EXPECT_EQ(catalogue.answers.front(), Items({ &a, &b, &a }));
}

TEST_F(Collections, WithoutAStockContainerItemsGoToTheFirstContainerOrANewOne)
{
    // No container at all: the controller makes one, not marked stock, and keeps filling it.
    catalogue.item(&a, nullptr, { "category_all" });
    ASSERT_EQ(controller.containers().size(), 1);
    const Collection* made = controller.containers().front();
    EXPECT_FALSE(made->stock);
    EXPECT_EQ(controller.stockContainer(), nullptr);
    catalogue.item(&b, nullptr, { "category_all" });
    EXPECT_EQ(made->items, Items({ &a, &b }));

    // Removing the stock container drops its mark and its thumbnails; items fall back to the remaining container.
    const Collection* stock = creator.create(true);
    // The container made earlier comes first, but the stock container takes precedence, so c lands
    // there and made keeps only a and b.
    catalogue.item(&c, nullptr, { "category_all" });
    EXPECT_EQ(stock->items, Items({ &c }));
    creator.remove(stock);
    EXPECT_EQ(controller.stockContainer(), nullptr);
    EXPECT_FALSE(controller.thumbnailImages().contains(&c));
    EXPECT_EQ(controller.containers().size(), 1);
    catalogue.item(&c, nullptr, { "category_all" });
    EXPECT_EQ(made->items, Items({ &a, &b, &c }));
}

TEST_F(Collections, AnArchivedStockContainerKeepsItemsStockAndCategoryMapOnly)
{
    const Collection* stock = creator.create(true);
    const Types::Image thumbnail(4, 4);
    catalogue.categories({ "category_all", "category_basic" });
    catalogue.item(&a, &thumbnail, { "category_all", "category_basic" });
    catalogue.item(&b, &thumbnail, { "category_all" });

    Serialize::Cloner cloner;
    const std::unique_ptr<Collection> copy(cloner.clone(stock));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->items.size(), 2u);
    EXPECT_EQ(copy->items[0]->tag, "a");
    EXPECT_EQ(copy->items[1]->tag, "b");
    EXPECT_TRUE(copy->stock);
    // The cloned map must point to the same cloned item as the list, not to a second copy of it.
    EXPECT_EQ(copy->category2items.at("category_basic"), Items({ copy->items[0] }));
    EXPECT_TRUE(copy->categories.empty());
    EXPECT_TRUE(copy->thumbnails.empty());
    // The container holds plain pointers and does not delete its items, so the cloned ones are
    // freed here. This relies on each item being registered once; a duplicate entry would be
    // deleted twice.
    for (const Item* item : copy->items)
        delete item;
}

} // namespace
