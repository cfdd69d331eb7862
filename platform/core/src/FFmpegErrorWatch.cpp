/*
 * Hands FFmpeg's error messages about one object to whoever watches that object. A process-wide
 * map, guarded by one mutex, leads from the object's address to its watch; construction enters the
 * watch and destruction removes it.
 */
#include "Korrin/Core/FFmpegErrorWatch.h"

extern "C" {
#include <libavutil/error.h>
}

#include <mutex>
#include <unordered_map>

namespace Korrin {
namespace Core {

namespace {

struct Watches
{
    std::mutex mutex;
    std::unordered_map<const void*, const FFmpegErrorWatch*> byObject;
};

Watches& All()
{
    static Watches watches;
    return watches;
}

} // namespace

std::string FFmpegErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

FFmpegErrorWatch::FFmpegErrorWatch(const void* object, Handler handler)
    : m_object(object)
    , m_handler(std::move(handler))
{
    Watches& watches = All();
    std::lock_guard<std::mutex> lock(watches.mutex);
    // A newer watch on the same object takes the place of the older one.
    watches.byObject[m_object] = this;
}

FFmpegErrorWatch::~FFmpegErrorWatch()
{
    Watches& watches = All();
    std::lock_guard<std::mutex> lock(watches.mutex);
    const auto found = watches.byObject.find(m_object);
    // A replaced watch must not remove its successor's entry.
    if (found != watches.byObject.end() && found->second == this)
        watches.byObject.erase(found);
}

bool FFmpegErrorWatch::Deliver(const void* object, const std::string& message)
{
    Watches& watches = All();
    std::lock_guard<std::mutex> lock(watches.mutex);
    const auto found = watches.byObject.find(object);
    if (found == watches.byObject.end())
        return false;
    // Called under the lock, so the watch cannot be destroyed meanwhile. The handler must not
    // create or destroy a watch: the mutex is not recursive.
    found->second->m_handler(message);
    return true;
}

} // namespace Core
} // namespace Korrin
