// Cost of announcing one change to the observers of an object, per delivery.
#include "Message/View.h"

#include "serialize/ISerializable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Item : Serialize::ISerializable
{
    std::string GetNameInArchive() const override { return "Bench::Item"; }
    void Serialize(Serialize::ISerializer&) const override { }
    void Deserialize(Serialize::IDeserializer&) override { }
    void Logging(Serialize::ILogger&) const override { }
    int value = 0;
};

class Watcher : public Message::View<Item>
{
public:
    Watcher()
        : Message::Details::Agent("watcher", false)
    { }
    long seen = 0;

protected:
    void changed(const Item*, const Item*, const Item*) override { ++seen; }
};

void publishOneChange(benchmark::State& state)
{
    const auto observers = static_cast<std::size_t>(state.range(0));
    Watcher owner;
    Item item;
    owner.doAdd(&item, true);
    std::vector<std::unique_ptr<Watcher>> watchers;
    for (std::size_t i = 0; i < observers; ++i) {
        watchers.push_back(std::make_unique<Watcher>());
        watchers.back()->observe(&item);
    }
    Item value;
    for (auto _ : state) {
        value.value = item.value + 1;
        owner.doChange(&item, &value);
    }
    state.counters["per_delivery"] = benchmark::Counter(
        static_cast<double>(state.iterations() * observers), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    owner.doRemove(&item);
}

BENCHMARK(publishOneChange)->Arg(1)->Arg(100)->Arg(10000);

// One change of each of many objects with one observer each, as an edit of a long timeline announces the ranges it
// moves: the cost of finding each object's agents among those of many objects, per change.
void publishChangesOfManyObjects(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    Watcher owner;
    Watcher observer;
    std::vector<std::unique_ptr<Item>> items;
    for (std::size_t i = 0; i < count; ++i) {
        items.push_back(std::make_unique<Item>());
        owner.doAdd(items.back().get(), true);
        observer.observe(items.back().get());
    }
    Item value;
    for (auto _ : state) {
        for (const auto& item : items) {
            value.value = item->value + 1;
            owner.doChange(item.get(), &value);
        }
    }
    state.counters["per_change"] = benchmark::Counter(
        static_cast<double>(state.iterations() * count), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (const auto& item : items)
        owner.doRemove(item.get());
}

BENCHMARK(publishChangesOfManyObjects)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
