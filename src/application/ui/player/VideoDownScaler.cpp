/*
 * Keeps one preview video format registered in the output videos of the current composition and
 * sizes it after that composition's main video. setComposition moves the format from one
 * composition to the next, and rescale then recomputes it; later changes of the main video reach
 * rescale through videoChanged. The record is a member, so it is taken out of the composition
 * before it is destroyed.
 */
#include "VideoDownScaler.h"

#include "Korrin/Proc/SettingsResizer.h"

#include <algorithm>

namespace {

constexpr int kTargetWidth = 800;
constexpr int kTargetHeight = 600;

} // namespace

PlayerControlPanel::VideoDownScaler::VideoDownScaler()
    : Message::Details::Agent("VideoDownScaler", true)
{
    // Starting values that hold until the first successful rescale. The frame rate is not touched
    // there, so 25/1 stays for good.
    m_format.width = 1024;
    m_format.height = 768;
    m_format.frameRateN = 25;
    m_format.frameRateD = 1;
    m_format.aspectX = 1;
    m_format.aspectY = 1;
    m_format.resizeMode = 0;
    Message::View<Media::Video>::doAdd(&m_format, true);
}

PlayerControlPanel::VideoDownScaler::~VideoDownScaler()
{
    if (m_composition) {
        const Composition::Object* old = m_composition;
        {
            // The inner block ends the change before the composition is forgotten.
            auto chain = compositionChange(old);
            chain.value->videos.erase(&m_format);
        }
        compositionForget(old);
        m_composition = nullptr;
    }
    Message::View<Media::Video>::doRemove(&m_format);
}

void PlayerControlPanel::VideoDownScaler::setComposition(const Composition::Object* composition)
{
    if (const Composition::Object* old = m_composition) {
        {
            auto chain = compositionChange(old);
            chain.value->videos.erase(&m_format);
        }
        compositionForget(old);
    }
    // Null while the new composition is being observed, so the hook's comparison fails and rescale
    // runs once, at the end, with the format already inserted.
    m_composition = nullptr;
    if (composition) {
        compositionObserve(composition); // its video hook runs here and is left to the rescale below
        auto chain = compositionChange(composition);
        chain.value->videos.insert(&m_format);
    }
    m_composition = composition;
    rescale();
}

void PlayerControlPanel::VideoDownScaler::rescale()
{
    if (!m_composition || !m_composition->video)
        return;
    const Media::Video& source = *m_composition->video;
    if (source.width <= 0 || source.height <= 0)
        return; // no frame to fit: the preview keeps its size
    Korrin::Proc::SettingsResizer resizer;
    resizer.resizeKind = Korrin::Proc::SettingsResizer::KIND_SCALE;
    // Shrinks only: 1920 x 1080 is limited by its width, 800 / 1920, and becomes 800 x 450, while
    // 640 x 480 stays as it is.
    resizer.resizeMethod = Korrin::Proc::SettingsResizer::METHOD_FIT_SHRINK;
    resizer.outputWidth = kTargetWidth;
    resizer.outputHeight = kTargetHeight;
    resizer.aspectNum = 1;
    resizer.aspectDen = 1;
    Korrin::Conf::FrameInfo frame;
    frame.width = uint32_t(source.width);
    frame.height = uint32_t(source.height);
    // An unset aspect of 0 counts as 1, so the resizer gets no zero or negative ratio.
    frame.aspectX = uint32_t(std::max(1, source.aspectX));
    frame.aspectY = uint32_t(std::max(1, source.aspectY));
    const Korrin::Conf::FrameInfo output = resizer.GetOutputFrameSize(frame);

    auto chain = videoChange(&m_format);
    chain.value->width = int(output.width);
    chain.value->height = int(output.height);
    chain.value->aspectX = int(output.aspectX);
    chain.value->aspectY = int(output.aspectY);
    chain.value->resizeMode = source.resizeMode;
}

void PlayerControlPanel::VideoDownScaler::videoChanged(const Composition::Object* composition)
{
    if (composition && composition == m_composition)
        rescale();
}

void PlayerControlPanel::VideoDownScaler::compositionRemoved(const Composition::Object* composition)
{
    // A composition its owner removed is gone: nothing is left to take the preview format out of.
    if (composition == m_composition)
        m_composition = nullptr;
}
