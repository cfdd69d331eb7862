// Errors FFmpeg reports about one of its objects (a format context, say) handed to the object's owner rather than
// logged as they come: the owner knows which file they are about and how often to say so. Needs FFmpeg's log routed
// through the core (CoreManager::Initialize()).
#pragma once

#include <functional>
#include <string>

namespace Korrin {
namespace Core {

// FFmpeg's own text for one of its error codes (an AVERROR value), as its tools print it.
std::string FFmpegErrorText(int code);

class FFmpegErrorWatch
{
public:
    using Handler = std::function<void(const std::string& message)>;

    // From now until destruction, FFmpeg's errors about `object` go to `handler`, on the thread that reports them.
    // The handler must not log through FFmpeg.
    FFmpegErrorWatch(const void* object, Handler handler);
    ~FFmpegErrorWatch();
    FFmpegErrorWatch(const FFmpegErrorWatch&) = delete;
    FFmpegErrorWatch& operator=(const FFmpegErrorWatch&) = delete;

    // For the log bridge: hands `message` to the handler watching `object`; false when none does.
    static bool Deliver(const void* object, const std::string& message);

private:
    const void* const m_object;
    const Handler m_handler;
};

} // namespace Core
} // namespace Korrin
