/*
 * Turns a raw video stream into a decoded one and reads single frames from it as thumbnails.
 * execute runs decode only when no decoded stream was handed in, then extractPreviews when
 * positions were asked for. The two steps fail separately: an error in decoding ends the run,
 * while an error in the thumbnails leaves the decoded stream and the finished thumbnails usable.
 * Results stay in members, where streamPreview looks them up by the same millisecond value that
 * was requested.
 */
#include "logic/Core/VideoDecoderImpl.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/ICodecFactory.h"
#include "Korrin/Proc/IEffect.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/Proc/StreamOneFrameVideo.h"

#include <glog/logging.h>

#include <algorithm>
#include <stdexcept>

namespace Core {

using Korrin::Conf::IFormatCodecVideo;
using Korrin::Proc::ImplNames;

namespace {

// A stream without a codec format counts as moving, so it gets the video filter and is sought for
// each position.
bool isStill(const Korrin::Proc::IStreamVideo& stream)
{
    boost::intrusive_ptr<IFormatCodecVideo> format = stream.GetFormatCodec();
    return format
        && static_cast<const IFormatCodecVideo&>(*format).GetProperty()[IFormatCodecVideo::TAG_IMAGE_FLAG].GetBool();
}

} // namespace

VideoDecoderImpl::VideoDecoderImpl(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw,
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> decoded, std::set<long long> previewPositions)
    : raw(std::move(raw))
    , positions(std::move(previewPositions))
    , decoded(std::move(decoded))
{ }

// Gives null for a position that was not requested as well as for one whose thumbnail was not
// made.
boost::intrusive_ptr<Korrin::Proc::IStreamVideo> VideoDecoderImpl::streamPreview(long long position) const
{
    const auto found = previews.find(position);
    return found == previews.end() ? nullptr : found->second;
}

Korrin::Proc::SettingsResizer VideoDecoderImpl::thumbnailSettings()
{
    Korrin::Proc::SettingsResizer settings;
    settings.resizeKind = Korrin::Proc::SettingsResizer::KIND_SCALE;
    settings.resizeMethod = Korrin::Proc::SettingsResizer::METHOD_FIT;
    settings.outputWidth = 114;
    settings.outputHeight = 114;
    settings.aspectNum = 1;
    settings.aspectDen = 1;
    settings.qualityHint = Korrin::Proc::SettingsResizer::QUALITY_STILL;
    return settings;
}

// Differs from the thumbnail settings only in the box, 4096 x 4096 in place of 114 x 114.
Korrin::Proc::SettingsResizer VideoDecoderImpl::preShrinkSettings()
{
    Korrin::Proc::SettingsResizer settings = thumbnailSettings();
    settings.outputWidth = LargestPicture;
    settings.outputHeight = LargestPicture;
    return settings;
}

void VideoDecoderImpl::execute()
{
    Korrin::Core::CoreManager* core = Korrin::Core::CoreManager::Instance();
    // Without an initialised core nothing is attempted, and a decoded stream handed in earlier
    // stays as it was.
    if (!core->IsInitialized())
        return;
    if (!decoded) {
        try {
            decode(*core);
        } catch (const std::exception&) {
            return; // no decoded stream: the owner sees the decoding failed
        }
    }
    if (positions.empty())
        return;
    try {
        extractPreviews(*core);
    } catch (const std::exception&) {
        // the thumbnails made so far stay
    }
}

void VideoDecoderImpl::decode(Korrin::Core::CoreManager& core)
{
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> decoder
        = core.GetCodecFactory()->CreateVideoDecoder(raw, ImplNames::DEFAULT);
    // A still picture's decoder is used directly; other tracks are read through the filter, which
    // takes the decoder as its input.
    if (isStill(*decoder))
        decoded = decoder;
    else
        decoded = core.GetFilterFactory()->CreateVideoFilter(decoder, ImplNames::DEFAULT);
}

void VideoDecoderImpl::extractPreviews(Korrin::Core::CoreManager& core)
{
    const Korrin::Proc::SettingsResizer thumbnail = thumbnailSettings();
    const Korrin::Proc::SettingsResizer preShrink = preShrinkSettings();
    auto resizer = boost::dynamic_pointer_cast<Korrin::Proc::IOneInputEffectVideo>(
        core.GetEffectFactory()->CreateEffect(Korrin::Proc::IResize::CLASS_ID, ImplNames::DEFAULT));
    // The exception ends in execute, which keeps the decoded stream and leaves the thumbnails
    // empty.
    if (!resizer)
        throw std::runtime_error("No resizer for thumbnails");
    resizer->Initialize(thumbnail);
    Korrin::Proc::SettingsStreamOneFrame oneFrame;
    oneFrame.frameCount = 1;

    const bool still = isStill(*decoded);
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> last;
    for (long long position : positions) {
        // The first successful read serves all later positions. If that read fails, last is still
        // null and the next position tries again.
        if (still && last) {
            previews[position] = last; // a still picture is read once
            continue;
        }
        if (!still) {
            // Positions are milliseconds and the stream seeks in microseconds: 2500 becomes
            // 2500000.
            decoded->RequestSeek(position * 1000, nullptr);
            decoded->DoSeek();
        }
        boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame = decoded->Read();
        if (!frame) {
            LOG(ERROR) << "Can not read frame for preview stream.";
            continue;
        }
        // A 6000 x 3000 frame takes two passes, a 4096 x 4096 frame only the second. The one
        // resizer serves the whole loop, so the thumbnail settings must be restored before the
        // pass below and for the frames that follow.
        if (std::max(frame->GetWidth(), frame->GetHeight()) > LargestPicture) {
            resizer->SetSettings(preShrink);
            resizer->Process(frame);
            resizer->SetSettings(thumbnail);
        }
        resizer->Process(frame);
        boost::intrusive_ptr<Korrin::Proc::IStreamOneFrameVideo> preview
            = Korrin::Proc::StreamOneFrameVideo::Create(frame);
        preview->SetSettings(oneFrame);
        previews[position] = preview;
        last = preview;
    }
    // Comes after the loop because every position of a moving picture still reads from this
    // stream.
    decoded->ReleaseInternalData();
}

} // namespace Core
