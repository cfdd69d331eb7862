// The effects only the composition uses: the mixing marker, the frame transfers and the colour space converter.
#include "Composition.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/SettingsComposition.h"

#include <stdexcept>

namespace Korrin {
namespace Proc {

const std::string SettingsEffectAudioMixer::CLASS_ID = "effect.audio.mixer";
const std::string SettingsFrameUploader::CLASS_ID = "frame.uploader";
const std::string SettingsFrameDownloader::CLASS_ID = "frame.downloader";
const std::string IColorSpaceConverter::CLASS_ID = "effect.colorspace";

namespace {

// Written by MakeSettings and looked up by Initialize, so both must use the same key.
const char* const kOutputFormats = "output_formats";

} // namespace

void MixingEffect::Initialize(const Settings& settings)
{
    // The pointer form of the cast gives null on a mismatch, so the error can name the class
    // received. Nothing is kept from the record.
    if (!dynamic_cast<const SettingsEffectAudioMixer*>(&settings))
        throw std::invalid_argument("Audio mixing effect: unsupported settings " + settings.GetClassId());
}

void FrameTransferEffect::Initialize(const Settings& settings)
{
    // Either direction is accepted, as Process treats both alike.
    if (!dynamic_cast<const SettingsFrameDownloader*>(&settings)
        && !dynamic_cast<const SettingsFrameUploader*>(&settings))
        throw std::invalid_argument("Frame transfer: unsupported settings " + settings.GetClassId());
}

void FrameTransferEffect::Process(boost::intrusive_ptr<IDataVideo>& frame)
{
    if (!frame)
        throw std::invalid_argument("Frame transfer: null frame");
}

// Keeps the codes in the order given, which matters because Initialize uses only the first: a list
// of two configures the converter with element 0. An empty list still gives a tree, but Initialize
// rejects it.
Core::Property IColorSpaceConverter::MakeSettings(const std::vector<int>& outputPixelFormats)
{
    Core::Property tree(CLASS_ID);
    Core::Property& formats = tree[kOutputFormats];
    formats.SetArrayType();
    for (int code : outputPixelFormats) {
        Core::Property format;
        format.Assign(code);
        formats.Add(format);
    }
    return tree;
}

void ColorSpaceConverter::Initialize(const Settings& settings)
{
    throw std::invalid_argument(
        "Colour space converter: configured with a property tree, not with " + settings.GetClassId());
}

void ColorSpaceConverter::Initialize(const Core::Property& tree)
{
    if (!tree.ChildExists(kOutputFormats) || tree[kOutputFormats].Count() == 0)
        throw std::invalid_argument("Colour space converter: no output pixel format");
    const long long code = tree[kOutputFormats][0].GetInt64();
    // Called only for its exception. It runs before anything is changed, so a rejected tree leaves
    // an earlier format in force.
    Conf::PixelFormatToAV(static_cast<int>(code)); // unknown codes throw
    std::lock_guard<std::mutex> lock(m_mutex);
    m_converter.SetOutputPixelFormat(static_cast<int>(code));
    m_configured = true;
}

void ColorSpaceConverter::Process(boost::intrusive_ptr<IDataVideo>& frame)
{
    if (!frame)
        throw std::invalid_argument("Colour space converter: null frame");
    // Held through the conversion, so Initialize cannot change the format midway and concurrent
    // calls convert one at a time.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_configured)
        throw std::logic_error("Colour space converter: no output pixel format was given");
    // The caller's pointer is replaced only after Resize returns; if it throws, the caller still
    // has the original picture.
    frame = m_converter.Resize(*frame);
}

} // namespace Proc
} // namespace Korrin
