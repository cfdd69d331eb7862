/*
 * Checks a pair of inputs, mixes them into a new picture or audio chunk, and gives the result the
 * time and length of the second input. For video, a settings call swaps in a new renderer under a
 * mutex, and a render takes its own reference to it before drawing, so the two may overlap. For
 * audio, settings are only checked for their class, and the mixing is done sample by sample in
 * doubles.
 */
#include "TransitionEffect.h"

#include "../AudioChunks.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/SettingsComposition.h"

#include <stdexcept>
#include <vector>

namespace Korrin {
namespace Proc {

const std::string SettingsEffectAudioCrossfade::CLASS_ID = "effect.audio.crossfade";

namespace {

// The view borrows the frame's first plane without copying, so the frame must outlive it.
PictureView ViewOf(IDataVideo& frame)
{
    return PictureView { frame.GetData(0), frame.GetLineSize(0), static_cast<int>(frame.GetWidth()),
        static_cast<int>(frame.GetHeight()) };
}

void CheckPicture(IDataVideo& frame, const char* which)
{
    // The line size must hold four bytes per pixel, so a 1920-wide picture needs at least 7680; a
    // negative line size fails here too.
    if (frame.GetPixelFormat() != Conf::PIXEL_FORMAT_BGRA || !frame.GetData(0) || frame.GetWidth() == 0
        || frame.GetHeight() == 0 || frame.GetLineSize(0) < static_cast<int>(frame.GetWidth()) * 4)
        throw std::invalid_argument(std::string("Video transition: the ") + which + " picture is not a BGRA picture");
}

} // namespace

TransitionEffectVideo::TransitionEffectVideo(const TransitionKind& kind)
    : m_kind(kind)
    , m_renderer(kind.make(nullptr))
{ }

void TransitionEffectVideo::Initialize(const Settings& settings)
{
    // Made before the lock is taken: a record that throws leaves the current renderer in place,
    // and renders don't wait for the making.
    std::shared_ptr<const TransitionRenderer> renderer = m_kind.make(&settings);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_renderer = std::move(renderer);
}

boost::intrusive_ptr<IDataVideo> TransitionEffectVideo::Render(IDataVideo& from, IDataVideo& to, double normalizedTime)
{
    CheckPicture(from, "first");
    CheckPicture(to, "second");
    if (from.GetWidth() != to.GetWidth() || from.GetHeight() != to.GetHeight())
        throw std::invalid_argument("Video transition: the two pictures differ in size");
    const AVRational aspect = from.GetRawFrame() ? from.GetRawFrame()->sample_aspect_ratio : AVRational { 1, 1 };
    boost::intrusive_ptr<IDataVideo> result;
    std::shared_ptr<const TransitionRenderer> renderer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An aspect part that isn't positive becomes 1, so FFmpeg's 0/1 for an unknown ratio turns
        // into square pixels, 1/1.
        result = m_pictures.Create(AV_PIX_FMT_BGRA, static_cast<int>(from.GetWidth()),
            static_cast<int>(from.GetHeight()), aspect.num > 0 ? aspect.num : 1, aspect.den > 0 ? aspect.den : 1);
        // This reference keeps the renderer alive through the drawing outside the lock, even if
        // Initialize replaces it meanwhile.
        renderer = m_renderer;
    }
    renderer->Render(TransitionFrames { ViewOf(from), ViewOf(to), ViewOf(*result) }, Progress(normalizedTime));
    result->SetTime(to.GetTime());
    result->SetLength(to.GetLength());
    return result;
}

void AudioCrossfadeEffect::Initialize(const Settings& settings)
{
    if (!dynamic_cast<const SettingsEffectAudioCrossfade*>(&settings))
        throw std::invalid_argument("Audio crossfade: unsupported settings " + settings.GetClassId());
}

boost::intrusive_ptr<IDataAudio> AudioCrossfadeEffect::Render(
    IDataAudio& from, IDataAudio& to, double startTime, double endTime)
{
    const AVFrame* a = from.GetRawFrame();
    const AVFrame* b = to.GetRawFrame();
    // Equal sample counts and layouts let one index serve both buffers below; a negative error
    // from the layout comparison is refused as well.
    if (!a || !b || a->format != b->format || a->sample_rate != b->sample_rate || a->nb_samples != b->nb_samples
        || av_channel_layout_compare(&a->ch_layout, &b->ch_layout) != 0)
        throw std::invalid_argument("Audio crossfade: the two chunks differ in their samples");
    const int count = a->nb_samples;
    const int channels = a->ch_layout.nb_channels;
    std::vector<double> first;
    std::vector<double> second;
    AccumulateSamples(*a, 1.0, first);
    AccumulateSamples(*b, 1.0, second);
    // Sample i sits at the span's time start + (end - start) * i / count.
    for (int i = 0; i < count; ++i) {
        // The end time itself isn't reached: a span of 0 to 0.5 with 4 samples gives 0, 0.125,
        // 0.25 and 0.375. With no samples the loop, and so the division, is skipped.
        const double p = Progress(startTime + (endTime - startTime) * i / count);
        for (int c = 0; c < channels; ++c) {
            double& sample = first[static_cast<size_t>(i) * channels + c];
            // Mixed in place over the first chunk; with p = 0.25, samples 0.8 and 0.4 give 0.7.
            sample = sample * (1.0 - p) + second[static_cast<size_t>(i) * channels + c] * p;
        }
    }
    FramePtr mixed = AllocateAudio(static_cast<AVSampleFormat>(a->format), a->sample_rate, a->ch_layout, count, false);
    StoreSamples(first, *mixed);
    boost::intrusive_ptr<IDataAudio> result = DataFF::AdoptAudio(std::move(mixed));
    result->SetTime(to.GetTime());
    result->SetLength(to.GetLength());
    return result;
}

} // namespace Proc
} // namespace Korrin
