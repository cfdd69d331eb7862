// Reading filtered streams in tests: every frame's time, length and coded frame number, and a stream whose reads
// fail the way a damaged file's do.
#pragma once

#include "DecoderTestSupport.h"

#include "Korrin/Proc/FilterException.h"
#include "Korrin/Proc/IFilter.h"
#include "Korrin/Proc/SeekableStream.h"

#include <vector>

namespace FilterTestSupport {

// Holds plain numbers and no reference to the picture, so a long list of frames keeps no picture
// memory alive.
struct FrameSeen
{
    Korrin::avTime time = 0;
    Korrin::avTime length = 0;
    int number = -1; // the coded source frame, -1 for pictures without a code
};

inline FrameSeen Seen(Korrin::Proc::IDataVideo& frame)
{
    return FrameSeen { frame.GetTime(), frame.GetLength(), MediaFixtures::ReadFrameNumber(frame) };
}

// Reads on from where the stream stands, without seeking. The limit is tested before each read, so
// with `most` at 60 a longer stream is read exactly 60 times and its next read gives the frame
// after those. The default limit ends the loop on a stream that never ends.
inline std::vector<FrameSeen> ReadAll(Korrin::Proc::IStreamVideo& stream, size_t most = 100000)
{
    std::vector<FrameSeen> frames;
    while (frames.size() < most) {
        const boost::intrusive_ptr<Korrin::Proc::IDataVideo> frame = stream.Read();
        if (!frame)
            break;
        frames.push_back(Seen(*frame));
    }
    return frames;
}

inline Korrin::Proc::IFilterFactory& Filters()
{
    // Fetched on the first call and held by the static pointer, which keeps the returned reference
    // valid for later callers.
    static const boost::intrusive_ptr<Korrin::Proc::IFilterFactory> factory
        = Korrin::Core::CoreManager::Instance()->GetFilterFactory();
    return *factory;
}

// Only the two specialisations below have a body. Stream is deduced from the exact pointer type,
// so a pointer to a derived stream class must be converted to the IStreamVideo or IStreamAudio
// pointer first, or the call does not link.
template <class Stream>
boost::intrusive_ptr<Stream> Cut(boost::intrusive_ptr<Stream> input, Korrin::avTime from, Korrin::avTime to);

template <>
inline boost::intrusive_ptr<Korrin::Proc::IStreamVideo> Cut(
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> input, Korrin::avTime from, Korrin::avTime to)
{
    const auto map = Filters().CreateTimeMapVideo(Korrin::Proc::ImplNames::DEFAULT);
    // The window spans 24 hours in microseconds, 24 * 3600 * 1000000; the part to cut is given by
    // the interval.
    map->SetWindow(0, 86400000000LL);
    map->SetInterval(from, to);
    return map->Apply(input);
}

template <>
inline boost::intrusive_ptr<Korrin::Proc::IStreamAudio> Cut(
    boost::intrusive_ptr<Korrin::Proc::IStreamAudio> input, Korrin::avTime from, Korrin::avTime to)
{
    // Sound needs its own specialisation because the factory has a separate call for the audio
    // map.
    const auto map = Filters().CreateTimeMapAudio(Korrin::Proc::ImplNames::DEFAULT);
    map->SetWindow(0, 86400000000LL);
    map->SetInterval(from, to);
    return map->Apply(input);
}

// A stream of the given duration whose reads throw the FilterException of a damaged file.
template <class Interface> class FailingStream final : public Korrin::Proc::SeekableStream<Interface>
{
public:
    // Ten seconds, so the stream looks as if it had content until it is read.
    Korrin::avTime GetDuration() const override { return 10000000; }
    // Goes through Read, so both ways of reading fail with the same exception.
    boost::intrusive_ptr<Korrin::Proc::IData> ReadStream() override { return Read(); }
    Korrin::Core::Statistic GetStatistic() const override { return Korrin::Core::Statistic(); }
    void ReleaseInternalData() override { }
    // The return type is taken from the interface, which lets one template override Read for video
    // and audio alike.
    auto Read() -> decltype(std::declval<Interface>().Read()) override
    {
        KORRIN_THROW_FILTER("Damaged input", Korrin::Proc::ERROR_INPUT_CORRUPT);
    }
    auto GetFormatCodec() const -> decltype(std::declval<Interface>().GetFormatCodec()) override { return nullptr; }

private:
    // Seeking succeeds at every time, so a failure seen in a test comes from reading.
    bool SeekTo(Korrin::avTime) override { return true; }
};

} // namespace FilterTestSupport
