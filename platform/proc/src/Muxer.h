// The muxer over libavformat. The processor that writes it adds the streams, writes the header, the packets and the
// trailer, all on its own thread; a muxer serves one processor.
#pragma once

#include "FileOutput.h"

#include "Korrin/Proc/IMuxer.h"
#include "Korrin/RefCountedObject.h"

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Korrin {
namespace Proc {

class Muxer final : public RefCountedObject<IMuxer>
{
public:
    // FilterException with code 3 for a container name FFmpeg does not know, or a muxer that writes files of its own.
    Muxer(const std::string& container, boost::intrusive_ptr<FileOutput> output);

    bool NeedsGlobalHeader() const override;

    const std::string& Container() const { return m_container; }
    bool IsAudioOnly() const; // the container holds no video
    // Claims the muxer for one processor; false when another already has it.
    bool Claim();
    // Adds a stream for the opened encoder; its index. FilterException: not video or audio, 2; a type the container
    // does not hold, 4; more of the type than it holds, 5; a codec it does not hold, 6.
    int AddStream(const AVCodecContext& encoder);
    // FilterException with code 16 (14 when out of memory) when writing fails.
    void WriteHeader();
    // Writes the packet of stream `index`, its times in `timeBase`; takes its data.
    void WritePacket(AVPacket& packet, AVRational timeBase, int index);
    // Writes the trailer (when the header was written) and closes the output. After a failure of the run
    // (`complete` false) errors on the way are only logged. Idempotent.
    void Finish(bool complete);

private:
    ~Muxer() override;

    const std::string m_container;
    const boost::intrusive_ptr<FileOutput> m_output;
    AVFormatContext* m_context = nullptr;
    bool m_claimed = false;
    bool m_headerWritten = false;
    bool m_primingCounted = false; // the sound's packets count from its encoder's priming, not from its first sample
    bool m_finished = false;
};

} // namespace Proc
} // namespace Korrin
