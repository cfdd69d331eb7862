/*
 * Builds an input device's description from its uid and maps a quality number to a capture format.
 */
#include "Korrin/AudIO/AudioBackend.h"
#include "Korrin/AudIO/AudioDeviceInfo.h"

namespace Korrin {
namespace AudIO {

namespace {

// FNV-1a with 64 bits: the multiplication wraps around, and the same uid gives the same id in each
// run.
long long Fnv1a64(const std::string& text)
{
    uint64_t hash = 14695981039346656037ULL;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return static_cast<long long>(hash);
}

} // namespace

std::string DisplayName(const std::string& uid)
{
    for (const char* prefix : { "alsa_input.", "alsa_output." }) {
        const std::string p(prefix);
        // "alsa_input.usb" becomes "usb"; a uid that is only the prefix stays whole, so the name
        // is not empty.
        if (uid.compare(0, p.size(), p) == 0 && uid.size() > p.size())
            return uid.substr(p.size());
    }
    return uid;
}

AudioDeviceInfo MakeDeviceInfo(const std::string& uid, uint32_t flags)
{
    AudioDeviceInfo device;
    device.id = Fnv1a64(uid);
    device.uid = uid;
    device.name = DisplayName(uid);
    device.flags = flags;
    return device;
}

CaptureFormat FormatOfQuality(int quality)
{
    static const CaptureFormat formats[] = { { 8000, 1 }, { 11025, 1 }, { 16000, 1 }, { 22050, 1 }, { 32000, 2 },
        { 44100, 2 }, { 48000, 2 }, { 96000, 2 } };
    // A quality outside 0 to 7 gives 44100 Hz stereo.
    return quality >= 0 && quality <= 7 ? formats[quality] : formats[5];
}

} // namespace AudIO
} // namespace Korrin
