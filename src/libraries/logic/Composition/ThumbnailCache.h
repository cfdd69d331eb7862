// Composition::ThumbnailCache: the range thumbnails already made, kept so that every range showing the same picture
// shares one instead of having it made again. Two ranges show the same picture when they have the same decoded
// thumbnail stream (the media controller makes one per track and source time, and a file decoded again after it
// changed gets new ones, so a changed file never meets an older picture), the same turn and the same picture size.
// The pictures are implicitly shared pixmaps: the clips that copy one share its pixels. Holding the thumbnail stream
// keeps the key's identity: no later stream can take its address. Bounded: past the capacity the oldest picture is
// forgotten (and made again if some range asks for it). A picture goes, with its thumbnail stream, once the last of the
// ranges noted as showing it no longer does: a closed project's pictures and streams are not kept for the next one.
// GUI thread only.
#pragma once

#include "Types/Image.h"

#include "Korrin/Proc/IStream.h"
#include "Korrin/Proc/SettingsResizer.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <deque>
#include <map>
#include <tuple>
#include <unordered_map>

namespace Composition {

class ThumbnailCache
{
public:
    using StreamPtr = boost::intrusive_ptr<Korrin::Proc::IStreamVideo>;

    // Enough for the distinct pictures of a timeline of a few hundred movies; each is about 30 kB.
    static constexpr std::size_t DefaultCapacity = 512;

    // `capacity` below 1 counts as 1.
    explicit ThumbnailCache(std::size_t capacity = DefaultCapacity);

    // The picture kept for the thumbnail stream, turn and size; null when none is. It lives until the next keep().
    const Types::Image* find(const StreamPtr& preview, int angle, const Korrin::Proc::SettingsResizer& settings) const;
    // Keeps `picture` (sharing its pixels) for the thumbnail stream, turn and size, replacing any kept before, and
    // returns the kept one. A null stream keeps nothing and returns `picture`.
    const Types::Image* keep(const StreamPtr& preview, int angle, const Korrin::Proc::SettingsResizer& settings,
        const Types::Image& picture);

    // Notes that `user` shows the picture kept for the thumbnail stream, turn and size (nothing when none is kept), in
    // place of any it showed before.
    void show(const void* user, const StreamPtr& preview, int angle, const Korrin::Proc::SettingsResizer& settings);
    // `user` no longer shows its picture: a picture that no user shows any more is forgotten.
    void hide(const void* user);

    // Forgets every picture, giving back the memory of those no range holds any more.
    void clear();

    std::size_t size() const { return pictures.size(); }

private:
    // The stream's identity, the turn, then every field of the picture's size and kind.
    using Key = std::tuple<const Korrin::Proc::IStreamVideo*, int, int, int, int, int, int, int, int>;
    struct Entry
    {
        StreamPtr preview;
        Types::Image picture;
        std::size_t users = 0;
    };

    static Key keyOf(const StreamPtr& preview, int angle, const Korrin::Proc::SettingsResizer& settings);
    // Forgets the picture of `key` and who showed it.
    void forget(const Key& key);

    std::size_t capacity;
    std::map<Key, Entry> pictures;
    std::deque<Key> oldestFirst;
    std::unordered_map<const void*, Key> shownBy; // the picture each user shows
};

} // namespace Composition
