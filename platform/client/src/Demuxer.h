// One opened container, shared by the raw streams of a source. Reading for one track keeps, up to a bound, the
// packets of the sibling tracks that are still held, so siblings can be read side by side.
#pragma once

#include "FileInput.h"

#include "Korrin/IRefCountable.h"
#include "Korrin/Proc/OwnedFF.h"
#include "Korrin/RefCountedObject.h"
#include "Korrin/avTime.h"
#include "Korrin/ioPath.h"

#include <boost/intrusive_ptr.hpp>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace Korrin {
namespace ClientAPI {

class Demuxer final : public RefCountedObject<IRefCountable>
{
public:
    // Throws Proc::FilterException (code 27) for anything that does not open as media.
    static boost::intrusive_ptr<Demuxer> Open(const ioPath& path);
    // Whether the first packets of a container that can carry common encryption are encrypted. Reads them and
    // goes back to the start.
    bool HasEncryptedPackets();

    const AVFormatContext* Context() const { return m_context.get(); }
    long long FileSize() const { return m_input->Size(); }
    avTime StartOffset() const { return m_startOffset; }

    // The next packet of the track; null at the end of the file.
    Proc::PacketPtr ReadPacket(int track);
    // Goes to the last key frame at or before `time` (µs on the source's time line) and drops every queue.
    bool Seek(int track, avTime time);
    void DropQueue(int track);
    // The last indexed key frame of the track at or before `time`; AV_NOPTS_VALUE when the index has none.
    avTime KeyFrameTime(int track, avTime time);
    void SetHeld(int track, bool held);

private:
    Demuxer() = default;
    ~Demuxer() override = default;

    std::recursive_mutex m_mutex;
    std::unique_ptr<FileInput> m_input;
    Proc::FormatContextPtr m_context; // closed before the input it reads
    avTime m_startOffset = 0;
    std::vector<std::deque<Proc::PacketPtr>> m_queues;
    std::vector<int> m_holders;
};

} // namespace ClientAPI
} // namespace Korrin
