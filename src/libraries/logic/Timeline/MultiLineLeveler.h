// MultiLineLeveler<T>: spreads items that overlap in time over the levels (rows) of one track, so that no level holds
// two overlapping items. One item is "active" (the one just dropped or inserted): it keeps its level and pushes what
// it overlaps one level up; every item pushed up becomes active in turn, so the push cascades level by level. Two
// overlapping items that are both inactive: the later one in start order moves up.
//
// The item type tells the leveler its start and end through LevelerItem<T> (start, end, isNull), and its identity
// through std::less<T>. Static operations only; no state is kept between calls.
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <utility>

template <class T>
struct LevelerItem; // specialised per item type: static double start(const T&), end(const T&); bool isNull(const T&)

template <class T> class MultiLineLeveler
{
public:
    // Orders by start only; an item inserted with the start of others goes after them.
    struct PositionOrder
    {
        bool operator()(const T& a, const T& b) const { return LevelerItem<T>::start(a) < LevelerItem<T>::start(b); }
    };
    using Level = std::multiset<T, PositionOrder>;
    using Levels = std::map<int, Level>;
    using ActiveSet = std::set<T>;

    // Renumbers the levels 0, 1, 2... in their order, then clears every collision level by level, the active item
    // winning on its own level. The result replaces `levels`.
    static void activate(Levels& levels, const T& active)
    {
        ActiveSet winners;
        if (!LevelerItem<T>::isNull(active))
            winners.insert(active);
        activate(levels, std::move(winners));
    }

    // The same with several active items, each winning on its own level: what a drop of several items at once needs.
    static void activate(Levels& levels, ActiveSet winners)
    {
        Levels renumbered;
        int number = 0;
        for (auto& entry : levels)
            renumbered.emplace(number++, std::move(entry.second));
        // The calls create the levels above the last one as they push items up; the loop reaches those too.
        for (int level = 0; level < static_cast<int>(renumbered.size()); ++level)
            resolveCollisions(renumbered, level, winners);
        levels = std::move(renumbered);
    }

    // Whether an activation would leave `levels` as they are, whatever item is active: the levels are numbered 0, 1,
    // 2... and none holds a collision.
    static bool settled(const Levels& levels)
    {
        int number = 0;
        for (const auto& [level, items] : levels) {
            if (level != number++)
                return false;
            for (auto item = items.begin(); item != items.end(); ++item) {
                if (item != items.begin() && collides(*item, LevelerItem<T>::end(*std::prev(item))))
                    return false;
            }
        }
        return true;
    }

    // Makes one level free of overlaps: a colliding item moves one level up unless it is active, in which case the
    // item that stood before it moves up instead. Whatever moves up becomes active.
    static void resolveCollisions(Levels& levels, int level, ActiveSet& active)
    {
        Level& items = levels[level];
        double previousEnd = 0;
        auto lastStayed = items.end();
        for (auto item = items.begin(); item != items.end();) {
            if (!collides(*item, previousEnd) || lastStayed == items.end()) {
                lastStayed = item;
                previousEnd = LevelerItem<T>::end(*item);
                ++item;
            } else if (active.count(*item)) {
                const T loser = *lastStayed;
                moveToLevel(levels, lastStayed, level, level + 1);
                active.insert(loser);
                lastStayed = item;
                previousEnd = LevelerItem<T>::end(*item);
                ++item;
            } else {
                const T loser = *item;
                item = moveToLevel(levels, item, level, level + 1);
                active.insert(loser);
            }
        }
    }

    // Whether an item collides with the one that stayed before it on its level, which ends at `previousEnd`. An item
    // that starts before 0 collides with nothing before it.
    static bool collides(const T& item, double previousEnd)
    {
        return std::max(LevelerItem<T>::start(item), 0.0) < previousEnd;
    }

    // Moves the item to level `to` (after the items with an equal start there) and returns the iterator that
    // followed it in level `from`.
    static typename Level::iterator moveToLevel(Levels& levels, typename Level::iterator item, int from, int to)
    {
        Level& source = levels[from];
        const T value = *item;
        const auto next = source.erase(item);
        levels[to].insert(value);
        return next;
    }
};
