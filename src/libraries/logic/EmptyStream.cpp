/*
 * Supplies blank descriptors and the black or silent streams that go with them. MediaProvider
 * moves each descriptor between a free and a used set, and the stream providers serve a record
 * only while its source is in the used set, which they learn through isHandedOut. The streams come
 * from the two static create operations, which need no EmptyStream object; the black pictures
 * behind them sit in one cache under a lock.
 */
#include "logic/EmptyStream.h"

#include "logic/FrameStretch.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/Proc/StreamOneFrameVideo.h"

#include <map>
#include <mutex>
#include <numeric>
#include <utility>

namespace {

const Korrin::Proc::ColorRGB rgb {}; // black
const int PixelFormatBgra = 30;

// One black picture of the size, shared by every blank frame of that size until a writer makes its frame writable: a
// composition fills hundreds of holes, and a 1080p picture for each cost 8 MB and its filling.
boost::intrusive_ptr<Korrin::Proc::IDataVideo> blackFrame(int width, int height)
{
    // The lock is held over lookup, filling and sharing, so two callers that ask for a new size at
    // once do not both build its picture.
    static std::mutex mutex;
    static std::map<std::pair<int, int>, boost::intrusive_ptr<Korrin::Proc::IDataVideo>> pictures;
    const std::lock_guard<std::mutex> lock(mutex);
    auto found = pictures.find({ width, height });
    if (found == pictures.end()) {
        const boost::intrusive_ptr<Korrin::Proc::IDataVideo> picture
            = Korrin::Proc::DataVideoFF::Create(PixelFormatBgra, width, height, 1, 1);
        picture->Fill(picture->GetHeight(), 0, 0, 0, rgb);
        // With four sizes stored, a fifth empties the map and is then the only entry; the next
        // request for an older size builds its picture again.
        if (pictures.size() >= 4)
            pictures.clear(); // sizes seen long ago go: a project has one or two
        found = pictures.emplace(std::make_pair(width, height), picture).first;
    }
    return Korrin::Proc::DataFF::ShareVideo(*found->second);
}

// Makes a descriptor only when none is free, then moves one from the free to the used set, so it
// is in exactly one of them. The fields of a reused descriptor are not reset here.
template <class M> M* takeFree(std::set<M*>& free, std::set<M*>& used)
{
    if (free.empty())
        free.insert(new M());
    M* descriptor = *free.begin();
    free.erase(free.begin());
    used.insert(descriptor);
    return descriptor;
}

} // namespace

// EmptyStream

EmptyStream::EmptyStream()
    : media(std::make_unique<MediaProvider>())
    , videoStreams(std::make_unique<VideoProvider>(*this))
    , audioStreams(std::make_unique<AudioProvider>(*this))
{ }

// The stream providers go first because they hold a reference to this object and ask it about
// descriptors; the provider that deletes the descriptors goes last.
EmptyStream::~EmptyStream()
{
    audioStreams.reset();
    videoStreams.reset();
    media.reset();
}

const Media::Video* EmptyStream::provideEmptyVideo()
{
    return media->provideVideo();
}

const Media::Audio* EmptyStream::provideEmptyAudio()
{
    return media->provideAudio();
}

void EmptyStream::finalizeVideo(const Media::Video* video)
{
    media->finalizeVideo(video);
}

void EmptyStream::finalizeAudio(const Media::Audio* audio)
{
    media->finalizeAudio(audio);
}

// The null test matters during destruction: reset() clears `media` before the provider's
// destructor announces its removals, so a listener that asks then gets false.
bool EmptyStream::isHandedOut(const Media::Video* video) const
{
    return media && media->isUsed(video);
}

bool EmptyStream::isHandedOut(const Media::Audio* audio) const
{
    return media && media->isUsed(audio);
}

// Built in three layers: a stream of one black frame, its stretching to `duration`, and a filter
// that gives the result the descriptor's frame rate.
boost::intrusive_ptr<Korrin::Proc::IStreamVideo> EmptyStream::create(const Media::Video* video, long long duration)
{
    const boost::intrusive_ptr<Korrin::Proc::IStreamOneFrameVideo> still
        = Korrin::Proc::StreamOneFrameVideo::Create(blackFrame(video->width, video->height));
    Korrin::Proc::SettingsStreamOneFrame oneFrame;
    oneFrame.frameCount = 1;
    still->SetSettings(oneFrame);
    const boost::intrusive_ptr<Korrin::Proc::IStreamVideo> stretched
        = Korrin::Proc::FrameStretch::Create(still, duration);
    long long numerator = video->frameRateN;
    long long denominator = video->frameRateD;
    // The rate is reduced to lowest terms: 30000/1000 has the divisor 1000 and becomes 30/1, while
    // 30000/1001 stays as it is. For 0/0 the divisor is 0, so the test also prevents a division by
    // zero.
    if (const long long divisor = std::gcd(numerator, denominator); divisor > 1) {
        numerator /= divisor;
        denominator /= divisor;
    }
    const Korrin::Proc::SettingsFilterFrameRate rate(numerator, denominator);
    return Korrin::Core::CoreManager::Instance()->GetFilterFactory()->CreateVideoFilter(
        stretched, rate, Korrin::Proc::ImplNames::DEFAULT);
}

boost::intrusive_ptr<Korrin::Proc::IStreamAudio> EmptyStream::create(const Media::Audio* audio, long long duration)
{
    Korrin::Proc::SettingsAudioGenerator silence;
    silence.duration = duration;
    // At 48000 Hz a chunk has 4800 samples. The division drops the remainder, so 11025 Hz gives
    // 1102.
    silence.samplesPerChunk = audio->sampleRate / 10; // 100 ms
    silence.reserved = 0;
    silence.sampleRate = audio->sampleRate;
    silence.sampleFormat = audio->sampleFormat;
    silence.channelLayout = audio->channelLayout;
    return Korrin::Core::CoreManager::Instance()->GetFilterFactory()->CreateAudioGenerator(
        silence, Korrin::Proc::ImplNames::DEFAULT);
}

// EmptyStream::MediaProvider

EmptyStream::MediaProvider::MediaProvider()
    : Message::Details::Agent("EmptyStream::MediaProvider", true)
{ }

// Used descriptors are announced as removed before they are deleted, so listeners can still read
// them. The free ones were announced when they were given back and are just deleted.
EmptyStream::MediaProvider::~MediaProvider()
{
    // Descriptors still handed out go too: the gap engine that holds them is gone before this.
    for (Media::Video* video : usedVideos) {
        Message::View<Media::Video>::doRemove(video);
        delete video;
    }
    for (Media::Audio* audio : usedAudios) {
        Message::View<Media::Audio>::doRemove(audio);
        delete audio;
    }
    for (Media::Video* video : freeVideos)
        delete video;
    for (Media::Audio* audio : freeAudios)
        delete audio;
}

// The descriptor is in the used set before it is announced, so a listener that answers with a
// stream record for it is already served.
const Media::Video* EmptyStream::MediaProvider::provideVideo()
{
    Media::Video* video = takeFree(freeVideos, usedVideos);
    Message::View<Media::Video>::doAdd(video, true);
    return video;
}

const Media::Audio* EmptyStream::MediaProvider::provideAudio()
{
    Media::Audio* audio = takeFree(freeAudios, usedAudios);
    Message::View<Media::Audio>::doAdd(audio, true);
    return audio;
}

// A descriptor that is not in use, such as one given back twice, is ignored. It enters the free
// set only after its removal is announced; otherwise a listener asking for a blank one meanwhile
// could be handed the same descriptor.
void EmptyStream::MediaProvider::finalizeVideo(const Media::Video* video)
{
    const auto used = usedVideos.find(const_cast<Media::Video*>(video));
    if (used == usedVideos.end())
        return;
    Media::Video* descriptor = *used;
    usedVideos.erase(used);
    Message::View<Media::Video>::doRemove(descriptor);
    freeVideos.insert(descriptor);
}

// Keeps the same order as finalizeVideo, for the same reason.
void EmptyStream::MediaProvider::finalizeAudio(const Media::Audio* audio)
{
    const auto used = usedAudios.find(const_cast<Media::Audio*>(audio));
    if (used == usedAudios.end())
        return;
    Media::Audio* descriptor = *used;
    usedAudios.erase(used);
    Message::View<Media::Audio>::doRemove(descriptor);
    freeAudios.insert(descriptor);
}

// The stream providers

EmptyStream::VideoProvider::VideoProvider(EmptyStream& owner)
    : Message::Details::Agent("EmptyStream::VideoProvider", true)
    , owner(owner)
{ }

boost::intrusive_ptr<Korrin::Proc::IStreamVideo> EmptyStream::VideoProvider::provideStream(Record* record)
{
    return EmptyStream::create(record->source, ServedDurationUs);
}

// BaseProvider asks this before it writes to the record, so a record with a foreign source stays
// untouched for its own provider.
bool EmptyStream::VideoProvider::isServing(Record* record)
{
    return owner.isHandedOut(record->source);
}

EmptyStream::AudioProvider::AudioProvider(EmptyStream& owner)
    : Message::Details::Agent("EmptyStream::AudioProvider", true)
    , owner(owner)
{ }

boost::intrusive_ptr<Korrin::Proc::IStreamAudio> EmptyStream::AudioProvider::provideStream(Record* record)
{
    return EmptyStream::create(record->source, ServedDurationUs);
}

bool EmptyStream::AudioProvider::isServing(Record* record)
{
    return owner.isHandedOut(record->source);
}
