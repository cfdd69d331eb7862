/*
 * Opens a media file and either describes its usable tracks or fetches the raw stream of one
 * track. execute() wraps open(), which walks the streams and passes them to the two extract
 * methods; these append records or note why a track was passed over. Afterwards execute() settles
 * the outcome: a raw stream means success and clears the reason, no raw stream means that some
 * reason is set. The accessors are meaningful only after execute() has finished.
 */
#include "logic/Core/FileOpenerImpl.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/ICodecFactory.h"
#include "Korrin/Proc/ImplNames.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace Core {

using Korrin::Conf::IFormatCodec;
using Korrin::Conf::IFormatCodecAudio;
using Korrin::Conf::IFormatCodecVideo;
using Korrin::Conf::IFormatFile;
using Korrin::Proc::IStreamRaw;

// The codec factory is fetched inside the lambda, when a decoder is wanted, so building the
// default sources does not need the media core.
FileOpenerImpl::Sources FileOpenerImpl::Sources::platform()
{
    Sources media;
    media.openSource = [](const Korrin::ioPath& path) { return Korrin::ClientAPI::OpenSource(path); };
    media.decodeVideo = [](boost::intrusive_ptr<IStreamRaw> stream) {
        return Korrin::Core::CoreManager::Instance()->GetCodecFactory()->CreateVideoDecoder(
            stream, Korrin::Proc::ImplNames::DEFAULT);
    };
    return media;
}

FileOpenerImpl::FileOpenerImpl(const Types::String& path, int trackIndex, Sources media)
    : path(path)
    , trackIndex(trackIndex)
    , media(std::move(media))
{ }

void FileOpenerImpl::execute()
{
    // Read before open(), which overwrites trackIndex with the index of the chosen track.
    const bool wholeFile = trackIndex == -1;
    try {
        open();
    } catch (const std::exception&) {
        // A description cut short would open the file with tracks missing: a whole-file run then gives nothing.
        if (wholeFile) {
            raw.reset();
            videos.clear();
            audios.clear();
        }
    }
    if (wholeFile && videos.isEmpty() && audios.isEmpty())
        raw.reset(); // nothing usable: the file fails instead of opening empty
    // A passed-over track may have left a reason although the file opens, for instance an
    // oversized cover picture next to a good audio track. It must not be reported then.
    if (raw)
        why = {};
    else if (why.reason == ::Media::OpenFailure::None)
        why.reason = unusableBecause();
}

::Media::OpenFailure::Reason FileOpenerImpl::unusableBecause() const
{
    // Once the source has opened, the file itself is there and readable, so the fault lies with
    // its tracks. Otherwise the file system is asked, from the most basic cause to the least:
    // existence, kind, access.
    if (sourceOpened)
        return ::Media::OpenFailure::NoUsableTrack;
    const QFileInfo file(path);
    if (!file.exists())
        return ::Media::OpenFailure::Missing;
    if (!file.isFile())
        return ::Media::OpenFailure::NotAFile;
    if (!file.isReadable())
        return ::Media::OpenFailure::Unreadable;
    return ::Media::OpenFailure::NotMedia;
}

void FileOpenerImpl::open()
{
    boost::intrusive_ptr<Korrin::ClientAPI::IMediaSource> source
        = media.openSource(Korrin::ioPath(path.toUtf8().constData()));
    // Set only after openSource() has returned. If that call throws, the flag stays false and
    // unusableBecause() examines the file instead.
    sourceOpened = true;
    boost::intrusive_ptr<IFormatFile> file = source->GetFormatFile();
    const Korrin::Core::Property& tree = static_cast<const IFormatFile&>(*file).GetProperty();
    // Leaves before name, size, length or tracks are filled in, and the reason set here is kept by
    // execute().
    if (!tree[IFormatFile::TAG_ENCRYPTION].GetString().empty()) {
        why.reason = ::Media::OpenFailure::Encrypted;
        return;
    }
    format = tree[IFormatFile::TAG_CONTAINER].GetString();
    size = tree[IFormatFile::TAG_FORMAT_FILE_SIZE].GetInt64();
    length = source->GetDuration() / 1000; // microseconds to milliseconds, toward zero

    if (trackIndex != -1) {
        raw = source->GetStream(trackIndex);
        return;
    }
    // Needed because `raw` alone cannot tell an audio choice from a video one. With audio at 0 and
    // video at 1, audio is chosen first, then video replaces it; a later audio track finds `raw`
    // set and changes nothing.
    bool videoChosen = false;
    const int count = source->GetStreamCount();
    for (int i = 0; i < count; ++i) {
        boost::intrusive_ptr<IStreamRaw> stream = source->GetStream(i);
        switch (stream->GetMediaType()) {
        case IStreamRaw::MEDIA_VIDEO:
            if (!videoChosen) {
                raw = stream;
                trackIndex = i;
                videoChosen = true;
            }
            extractVideoTrack(i, stream);
            break;
        case IStreamRaw::MEDIA_AUDIO:
            if (!raw) {
                raw = stream;
                trackIndex = i;
            }
            extractAudioTrack(i, stream);
            break;
        default:
            break;
        }
    }
}

// A plain return passes over this track and the walk goes on. An exception ends the walk, and
// execute() then discards the whole description.
void FileOpenerImpl::extractVideoTrack(int index, const boost::intrusive_ptr<IStreamRaw>& stream)
{
    boost::intrusive_ptr<IFormatCodec> codec = stream->GetFormatCodec();
    const Korrin::Core::Property& tree = static_cast<const IFormatCodec&>(*codec).GetProperty();
    if (!tree.ChildExists(IFormatCodec::TAG_CODEC_ID))
        return;
    const std::string codecId = tree[IFormatCodec::TAG_CODEC_ID].GetString();
    if (codecId == IFormatCodecVideo::CODEC_ID_VP6F || codecId == IFormatCodecVideo::CODEC_ID_ANSI)
        return;
    auto video = boost::dynamic_pointer_cast<IFormatCodecVideo>(codec);
    if (!video)
        throw std::runtime_error("A video track without a video format");
    const Korrin::Conf::FrameInfo frame = video->GetFrameInfo();
    const bool isImage = tree[IFormatCodecVideo::TAG_IMAGE_FLAG].GetBool();
    // A picture is all in its one frame: one that has no size or gives no frame (a file cut short) shows nothing.
    if (isImage && (frame.width == 0 || frame.height == 0))
        return;
    // Asked before the trial decode, so a picture that is too large is never decoded. The reason
    // carries the actual size and the largest that fits, for the message to the user.
    if (isImage && !Korrin::ClientAPI::PictureFits(frame.width, frame.height)) {
        const std::pair<unsigned, unsigned> largest
            = Korrin::ClientAPI::LargestFittingPicture(frame.width, frame.height);
        why = { ::Media::OpenFailure::PictureTooLarge, int(std::min<unsigned>(frame.width, INT_MAX)),
            int(std::min<unsigned>(frame.height, INT_MAX)), int(largest.first), int(largest.second) };
        return;
    }
    // The trial decode is limited to still pictures and JPEG 2000; other video tracks are accepted
    // on their description alone.
    if ((isImage || codecId == IFormatCodecVideo::CODEC_ID_JPEG2000) && !decodesAFrame(stream)) {
        // Keeps an earlier, more specific reason such as PictureTooLarge from a previous track.
        if (why.reason == ::Media::OpenFailure::None)
            why.reason = ::Media::OpenFailure::Damaged;
        return;
    }

    ::Media::File::Track::Video track;
    track.file = nullptr;
    track.index = index;
    track.isImage = isImage;
    // A still picture has no duration of its own, so it gets 0 rather than the container's length.
    track.length = track.isImage ? 0 : length;
    track.codecId = codecId;
    track.bitrate = clampBitrate(tree[IFormatCodec::TAG_BITRATE].GetInt64());
    track.width = int(frame.width);
    track.height = int(frame.height);
    const Korrin::Core::Ratio rate = tree[IFormatCodecVideo::TAG_FPS].GetRatio();
    track.frameRateN = int(rate.numerator());
    track.frameRateD = int(rate.denominator());
    const std::pair<int, int> aspect = displayAspect(frame.width, frame.height, frame.aspectX, frame.aspectY);
    track.aspectX = aspect.first;
    track.aspectY = aspect.second;
    videos.append(track);
}

// Follows the same rules as the video variant: no codec id passes over the track, a missing audio
// format ends the run. The length is the container's, not the track's.
void FileOpenerImpl::extractAudioTrack(int index, const boost::intrusive_ptr<IStreamRaw>& stream)
{
    boost::intrusive_ptr<IFormatCodec> codec = stream->GetFormatCodec();
    const Korrin::Core::Property& tree = static_cast<const IFormatCodec&>(*codec).GetProperty();
    if (!tree.ChildExists(IFormatCodec::TAG_CODEC_ID))
        return;
    auto audio = boost::dynamic_pointer_cast<IFormatCodecAudio>(codec);
    if (!audio)
        throw std::runtime_error("An audio track without an audio format");

    ::Media::File::Track::Audio track;
    track.file = nullptr;
    track.index = index;
    track.length = length;
    track.codecId = tree[IFormatCodec::TAG_CODEC_ID].GetString();
    track.bitrate = clampBitrate(tree[IFormatCodec::TAG_BITRATE].GetInt64());
    track.channelLayout = int(audio->GetChannelLayout());
    track.sampleRate = int(tree[IFormatCodecAudio::TAG_SAMPLE_RATE].GetInt64());
    track.sampleFormat = int(audio->GetSampleFormat());
    audios.append(track);
}

bool FileOpenerImpl::decodesAFrame(const boost::intrusive_ptr<IStreamRaw>& stream)
{
    // Throws rather than returning false, because false would make a good picture look damaged
    // when only the core is not running.
    if (!Korrin::Core::CoreManager::Instance()->IsInitialized())
        throw std::runtime_error("The media core is not initialised");
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> decoder = media.decodeVideo(stream);
    return decoder && decoder->Read();
}

// Multiplies the picture size by the pixel aspect and reduces it: 720 x 576 with 16:15 pixels
// gives 11520:8640, divided by 2880 that is 4:3.
std::pair<int, int> FileOpenerImpl::displayAspect(unsigned width, unsigned height, unsigned x, unsigned y)
{
    const auto reduce = [](std::uint64_t a, std::uint64_t b) {
        const std::uint64_t g = std::gcd(a, b);
        // The divisor is 0 when both values are 0. Testing for more than 1 avoids that division
        // and returns the pair unchanged.
        return g > 1 ? std::make_pair(a / g, b / g) : std::make_pair(a, b);
    };
    constexpr std::uint64_t most = std::uint64_t(std::numeric_limits<int>::max());
    // Widened to 64 bits before multiplying, since the product of two 32-bit values always fits
    // there.
    auto aspect = reduce(std::uint64_t(width) * x, std::uint64_t(height) * y);
    if (aspect.first > most || aspect.second > most)
        aspect = reduce(width, height);
    // Even the plain size can exceed an int, as a width above 2,147,483,647 with no common divisor
    // does. A square aspect is the last resort.
    if (aspect.first > most || aspect.second > most)
        return { 1, 1 };
    return { int(aspect.first), int(aspect.second) };
}

int FileOpenerImpl::clampBitrate(long long bitrate)
{
    constexpr long long most = std::numeric_limits<int>::max();
    // -1 becomes 0 and 3,000,000,000 becomes 2,147,483,647.
    return int(bitrate < 0 ? 0 : bitrate > most ? most : bitrate);
}

} // namespace Core
