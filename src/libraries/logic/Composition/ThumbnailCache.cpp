/*
 * Three containers move together: the map owns the pictures, the deque holds the same keys in
 * insertion order, and shownBy records one key per user. A picture's users count equals the number
 * of shownBy entries with its key. Callers look up with find, store with keep, then call show,
 * which counts only pictures already kept.
 */
#include "logic/Composition/ThumbnailCache.h"

#include <algorithm>
#include <iterator>

namespace Composition {

ThumbnailCache::ThumbnailCache(std::size_t capacity)
    : capacity(std::max<std::size_t>(capacity, 1))
{ }

ThumbnailCache::Key ThumbnailCache::keyOf(
    const StreamPtr& preview, int angle, const Korrin::Proc::SettingsResizer& settings)
{
    return Key { preview.get(), angle, settings.outputWidth, settings.outputHeight, settings.aspectNum,
        settings.aspectDen, settings.resizeMethod, settings.resizeKind, settings.qualityHint };
}

const Types::Image* ThumbnailCache::find(
    const StreamPtr& preview, int angle, const Korrin::Proc::SettingsResizer& settings) const
{
    if (!preview)
        return nullptr;
    const auto found = pictures.find(keyOf(preview, angle, settings));
    return found == pictures.end() ? nullptr : &found->second.picture;
}

const Types::Image* ThumbnailCache::keep(
    const StreamPtr& preview, int angle, const Korrin::Proc::SettingsResizer& settings, const Types::Image& picture)
{
    if (!preview)
        return &picture;
    const Key key = keyOf(preview, angle, settings);
    const auto found = pictures.find(key);
    // Replacing in place leaves the users count and the place in the eviction order unchanged.
    if (found != pictures.end()) {
        found->second.picture = picture;
        return &found->second.picture;
    }
    // Room is made before inserting, so the new picture can't evict itself. Capacity is at least
    // 1, so front() is reached only with a picture queued.
    while (pictures.size() >= capacity)
        forget(oldestFirst.front());
    oldestFirst.push_back(key);
    return &pictures.emplace(key, Entry { preview, picture }).first->second.picture;
}

void ThumbnailCache::show(
    const void* user, const StreamPtr& preview, int angle, const Korrin::Proc::SettingsResizer& settings)
{
    if (!preview) {
        hide(user);
        return;
    }
    const Key key = keyOf(preview, angle, settings);
    const auto shown = shownBy.find(user);
    // Hiding first would drop a sole user's count from 1 to 0 and forget the very picture being
    // shown again.
    if (shown != shownBy.end() && shown->second == key)
        return;
    hide(user);
    const auto found = pictures.find(key);
    if (found == pictures.end())
        return;
    ++found->second.users;
    shownBy.emplace(user, key);
}

void ThumbnailCache::hide(const void* user)
{
    const auto shown = shownBy.find(user);
    if (shown == shownBy.end())
        return;
    // Copied because the erase below destroys the stored key.
    const Key key = shown->second;
    shownBy.erase(shown);
    const auto found = pictures.find(key);
    if (found != pictures.end() && --found->second.users == 0)
        forget(key);
}

void ThumbnailCache::forget(const Key& key)
{
    const auto found = pictures.find(key);
    if (found == pictures.end())
        return;
    // Eviction can hit a shown picture. A leftover note would let a later hide() decrement a new
    // entry under the same key.
    if (found->second.users > 0) {
        for (auto shown = shownBy.begin(); shown != shownBy.end();)
            shown = shown->second == key ? shownBy.erase(shown) : std::next(shown);
    }
    pictures.erase(found);
    // `key` may refer to the deque's own front element, so this erase comes after its last use.
    const auto queued = std::find(oldestFirst.begin(), oldestFirst.end(), key);
    if (queued != oldestFirst.end())
        oldestFirst.erase(queued);
    if (pictures.empty()) {
        oldestFirst.shrink_to_fit();
        shownBy = {};
    }
}

void ThumbnailCache::clear()
{
    pictures.clear();
    oldestFirst.clear();
    oldestFirst.shrink_to_fit();
    shownBy = {};
}

} // namespace Composition
