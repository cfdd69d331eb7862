// Transcodes a file's first video and audio tracks to H.264 (libx264's defaults: CRF 23, preset "medium") and AAC in
// MP4 through the layer, as the export does: decoders, encoders, muxer and the stream processor. The writing
// benchmark runs it as a child process, beside the ffmpeg command, to compare time and peak memory.
// Usage: transcode_tool <input> <output.mp4>
#include "Korrin/ClientAPI/OpenSource.h"
#include "Korrin/Core/CoreManager.h"
#include "Korrin/Core/DataOutputFF.h"
#include "Korrin/Proc/ICodecFactory.h"
#include "Korrin/Proc/IStreamProcessor.h"
#include "Korrin/Proc/ImplNames.h"
#include "Korrin/Proc/ProcessingError.h"

extern "C" {
#include <libavutil/log.h>
}

#include <condition_variable>
#include <cstdio>
#include <mutex>

using namespace Korrin;

namespace {

// Turns the processor's events into one result that main can block on. The code is -1 while the
// work runs, 0 after a stop and the error's code after an exception.
class Waiter final : public Proc::IProcessingEvents
{
public:
    void OnException(boost::exception_ptr error) override
    {
        // Wait returns only for a code of zero or more, so error codes must not be negative.
        End(Proc::ProcessingError::MakeProcessingErrorFromException(error).GetErrorCode());
    }
    void OnProgress(int, long long, long long, int, int) override { }
    void OnStart() override { }
    void OnPause() override { }
    void OnResume() override { }
    void OnStop() override { End(0); }

    int Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers an end that came before the wait began, as well as spurious
        // wake-ups.
        m_ended.wait(lock, [this] { return m_code >= 0; });
        return m_code;
    }

private:
    void End(int code)
    {
        // Notifying under the lock means Wait cannot return, and the waiter cannot be destroyed,
        // before notify_all is done.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_code = code;
        m_ended.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_ended;
    int m_code = -1;
};

// Sets no bit rate, quality or preset, which leaves those to the encoder's defaults.
Core::Property CodecTree(const char* codecId, bool globalHeader)
{
    Core::Property tree;
    tree.SetChildT(Conf::IFormatCodec::TAG_CODEC_ID, std::string(codecId));
    tree.SetChildT(Conf::IFormatCodec::TAG_GLOBAL_HEADER, globalHeader);
    return tree;
}

} // namespace

// Exits with 0 on success, 1 when the transcoding fails and 2 on wrong usage, so a parent process
// can tell them apart.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <input> <output.mp4>\n", argv[0]);
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    Core::CoreManager* core = Core::CoreManager::Instance();
    // Has to come before the codec and muxer factories are used.
    core->Initialize({}, Core::Property());
    try {
        const auto source = ClientAPI::OpenSource(argv[1]);
        const auto codecs = core->GetCodecFactory();
        const auto format = Conf::IFormatFile::Create();
        format->GetProperty().SetChildT(Conf::IFormatFile::TAG_CONTAINER, std::string("mp4"));
        // Made before the encoders, because they must know whether the container wants the codec
        // headers once in the file's header instead of in the stream.
        const auto muxer = core->GetMuxerFactory()->CreateMuxer(format, Core::DataOutputFF::Create(argv[2]));
        std::vector<boost::intrusive_ptr<Proc::IStream>> encoded;
        // Each video and audio track gets its own decoder and encoder, in the source's order;
        // tracks of other types are left out.
        for (int i = 0; i < source->GetStreamCount(); ++i) {
            const auto raw = source->GetStream(i);
            if (raw->GetMediaType() == Proc::IStreamRaw::MEDIA_VIDEO)
                encoded.push_back(codecs->CreateVideoEncoder(codecs->CreateVideoDecoder(raw, Proc::ImplNames::DEFAULT),
                    CodecTree("h264", muxer->NeedsGlobalHeader())));
            else if (raw->GetMediaType() == Proc::IStreamRaw::MEDIA_AUDIO)
                encoded.push_back(codecs->CreateAudioEncoder(codecs->CreateAudioDecoder(raw, Proc::ImplNames::DEFAULT),
                    CodecTree("aac", muxer->NeedsGlobalHeader())));
        }
        // Declared before the processor, so it is destroyed after it and the receiver pointer
        // stays valid for the processor's whole life.
        Waiter waiter;
        const auto processor = Proc::CreateStreamProcessor(encoded, muxer);
        processor->SetEventsReceiver(&waiter);
        processor->Start();
        const int code = waiter.Wait();
        // Wait returns as soon as the result is known; this then lets the processor finish
        // stopping before the locals go.
        processor->WaitForStop();
        if (code != 0)
            std::fprintf(stderr, "transcoding failed with code %d\n", code);
        // Folded to 0 or 1, since POSIX keeps only the low 8 bits of an exit status: a code of 256
        // would read as success.
        return code == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
