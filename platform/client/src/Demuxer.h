// One opened container: the description of its tracks and, for a reader, the packets of one track. Every reader of a
// track opens a demuxer of its own, so readers never take or skip each other's packets.
#pragma once

#include "FileInput.h"
#include "PictureHeader.h"

#include "Korrin/Core/FFmpegErrorWatch.h"
#include "Korrin/IRefCountable.h"
#include "Korrin/Proc/OwnedFF.h"
#include "Korrin/RefCountedObject.h"
#include "Korrin/avTime.h"
#include "Korrin/ioPath.h"

#include <atomic>
#include <boost/intrusive_ptr.hpp>
#include <memory>
#include <mutex>

namespace Korrin {
namespace ClientAPI {

class Demuxer final : public RefCountedObject<IRefCountable>
{
public:
    // Throws Proc::FilterException (code 27) for anything that does not open as media.
    static boost::intrusive_ptr<Demuxer> Open(const ioPath& path);
    // Whether the first packets of a container that can carry common encryption are encrypted. Reads them: only for
    // a demuxer that is not read afterwards.
    bool HasEncryptedPackets();
    // Closes the file of a demuxer that describes it and is never read again: what it found stays (the tracks, their
    // parameters, the index read so far), and every source opened keeps no file open for it.
    void CloseFile();
    // Reads the header of the picture a still-image container holds (its first packet): the size it declares and the
    // orientation its camera recorded. Reads a packet: only for a demuxer that is not read afterwards.
    void ReadPictureHeader();
    const PictureHeader& Picture() const { return m_picture; }

    const AVFormatContext* Context() const { return m_context.get(); }
    const ioPath& Path() const { return m_path; }
    long long FileSize() const { return m_input->Size(); }
    avTime StartOffset() const { return m_startOffset; }

    // Damage this demuxer finds is logged only when `other` and the demuxers sharing with it have logged none: the
    // readers of one opened source log its damage once.
    void WarnOnceWith(const Demuxer& other) { m_warned = other.m_warned; }
    // From here on only the packets of `track` are read; the others are skipped by the container's reader.
    void SelectTrack(int track);
    // The next packet of the selected track; null at the end of the file or where reading cannot go on.
    Proc::PacketPtr ReadPacket();
    // Goes to the last key frame at or before `time` (µs on the source's time line).
    bool Seek(avTime time);
    // Degrees (0, 90, 180, 270) to turn the track's pictures clockwise by its display matrix, as FFmpeg shows them.
    int Rotation(int track) const;
    // The last indexed key frame of the track at or before `time`; AV_NOPTS_VALUE when the index has none.
    avTime KeyFrameTime(int track, avTime time);

private:
    explicit Demuxer(const ioPath& path);
    ~Demuxer() override = default;

    // Once for the demuxers sharing m_warned, so a damaged file says so without flooding the log; the rest in verbose
    // runs.
    void WarnDamaged(const std::string& what);

    std::mutex m_mutex;
    const ioPath m_path;
    std::unique_ptr<FileInput> m_input;
    Proc::FormatContextPtr m_context; // closed before the input it reads
    std::unique_ptr<Core::FFmpegErrorWatch> m_errors; // FFmpeg's errors about the opened file, ended before it closes
    avTime m_startOffset = 0;
    int m_track = -1;
    PictureHeader m_picture;
    std::shared_ptr<std::atomic<bool>> m_warned = std::make_shared<std::atomic<bool>>(false);
};

} // namespace ClientAPI
} // namespace Korrin
