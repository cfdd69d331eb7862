// Opening a generated file's tracks as decoded streams.
#pragma once

#include "MediaFixtures.h"

#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/ICodecFactory.h"
#include "Korrin/Proc/ImplNames.h"

namespace DecoderTestSupport {

// The source's first track of the type; null when it has none.
inline boost::intrusive_ptr<Korrin::Proc::IStreamRaw> FirstTrack(
    const boost::intrusive_ptr<Korrin::ClientAPI::IMediaSource>& source, int mediaType)
{
    // Tracks are tried in index order, so of two audio tracks the one with the lower index is
    // returned. The source itself must not be null.
    for (int i = 0; i < source->GetStreamCount(); ++i)
        if (source->GetStream(i)->GetMediaType() == mediaType)
            return source->GetStream(i);
    return nullptr;
}

// Opens the file anew on each call. To take picture and sound from one opening, open the source
// once and call FirstTrack for each.
inline boost::intrusive_ptr<Korrin::Proc::IStreamRaw> Track(const std::string& path, int mediaType)
{
    return FirstTrack(Korrin::ClientAPI::OpenSource(path), mediaType);
}

// Each call makes a decoder of its own, so two streams of the same path are read and sought
// independently.
inline boost::intrusive_ptr<Korrin::Proc::IStreamVideo> Video(const std::string& path)
{
    return Korrin::Core::CoreManager::Instance()->GetCodecFactory()->CreateVideoDecoder(
        Track(path, Korrin::Proc::IStreamRaw::MEDIA_VIDEO), Korrin::Proc::ImplNames::DEFAULT);
}

inline boost::intrusive_ptr<Korrin::Proc::IStreamAudio> Audio(const std::string& path)
{
    return Korrin::Core::CoreManager::Instance()->GetCodecFactory()->CreateAudioDecoder(
        Track(path, Korrin::Proc::IStreamRaw::MEDIA_AUDIO), Korrin::Proc::ImplNames::DEFAULT);
}

// The request has to come first, since DoSeek takes no time itself. Times are in microseconds:
// 12345000 is 12.345 s.
template <class Stream> void Seek(Stream& stream, Korrin::avTime time)
{
    stream.RequestSeek(time, nullptr);
    stream.DoSeek();
}

} // namespace DecoderTestSupport
