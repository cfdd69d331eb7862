// The stream processor: one worker thread writes the encoded streams into the muxer, always the packet of the
// stream that is furthest behind, and reports to the receiver under the callback lock.
//
// The worker keeps what it uses in a shared run state, so it never depends on the processor object: a processor
// released on its own thread (from inside a callback) lets the worker finish alone.
#pragma once

#include "EncodedStream.h"
#include "Muxer.h"

#include "Korrin/Proc/IStreamProcessor.h"
#include "Korrin/RefCountedObject.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Korrin {
namespace Proc {

class StreamProcessor final : public RefCountedObject<IStreamProcessor>
{
public:
    StreamProcessor(std::vector<boost::intrusive_ptr<IEncodedStream>> inputs, boost::intrusive_ptr<Muxer> muxer);

    void SetEventsReceiver(IProcessingEvents* receiver) override;
    void Start() override;
    void Stop() override;
    void WaitForStop() override;

private:
    class Run;

    ~StreamProcessor() override;

    bool OnWorkerThread() const;

    const std::shared_ptr<Run> m_run;
    std::mutex m_threadMutex; // over m_worker
    std::thread m_worker;
    bool m_started = false;
};

} // namespace Proc
} // namespace Korrin
