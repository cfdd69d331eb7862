/*
 * Makes filler streams in a given media format: a single still frame for video, a generator for
 * sound. Both treat a negative duration as zero.
 */
#include "logic/Composition/BlankStreams.h"

#include "Korrin/Conf/Codes.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/IData.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/Proc/SettingsFilters.h"
#include "Korrin/Proc/StreamOneFrameVideo.h"

#include <algorithm>

namespace Composition {

boost::intrusive_ptr<Korrin::Proc::IStreamVideo> blankStream(const Media::Video* format, long long duration)
{
    using namespace Korrin::Proc;
    const boost::intrusive_ptr<IDataVideo> frame = DataVideoFF::Create(
        Korrin::Conf::PIXEL_FORMAT_BGRA, format->width, format->height, format->aspectX, format->aspectY);
    frame->Fill(format->height, 0, 0, 0, ColorRGB {});
    frame->SetTime(0);
    // The one frame lasts for the whole duration; the frame rate filter below turns it into a
    // stream at the format's rate.
    frame->SetLength(std::max(0LL, duration));
    const boost::intrusive_ptr<IStreamVideo> still = StreamOneFrameVideo::Create(frame);
    // The rate is passed as numerator and denominator, so one like 30000/1001 is not rounded.
    return Korrin::Core::CoreManager::Instance()->GetFilterFactory()->CreateVideoFilter(
        still, SettingsFilterFrameRate(format->frameRateN, format->frameRateD), ImplNames::DEFAULT);
}

boost::intrusive_ptr<Korrin::Proc::IStreamAudio> blankStream(const Media::Audio* format, long long duration)
{
    Korrin::Proc::SettingsAudioGenerator settings;
    settings.duration = std::max(0LL, duration);
    // Each chunk holds a tenth of a second: 4410 samples at a rate of 44100. The lower bound of 1
    // avoids empty chunks for rates below 10.
    settings.samplesPerChunk = std::max(1, format->sampleRate / 10);
    settings.sampleRate = format->sampleRate;
    settings.sampleFormat = format->sampleFormat;
    settings.channelLayout = format->channelLayout;
    return Korrin::Core::CoreManager::Instance()->GetFilterFactory()->CreateAudioGenerator(
        settings, Korrin::Proc::ImplNames::DEFAULT);
}

} // namespace Composition
