#include "logic/Composition/ThumbnailCache.h"

#include <algorithm>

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
    if (found != pictures.end()) {
        found->second.picture = picture;
        return &found->second.picture;
    }
    while (pictures.size() >= capacity) {
        pictures.erase(oldestFirst.front());
        oldestFirst.pop_front();
    }
    oldestFirst.push_back(key);
    return &pictures.emplace(key, Entry { preview, picture }).first->second.picture;
}

void ThumbnailCache::clear()
{
    pictures.clear();
    oldestFirst.clear();
    oldestFirst.shrink_to_fit();
}

} // namespace Composition
