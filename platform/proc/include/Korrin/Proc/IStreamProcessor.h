// The stream processor: writes encoded streams into a muxer on a thread of its own, and tells a receiver how it goes.
#pragma once

#include "Korrin/IRefCountable.h"
#include "Korrin/Proc/IMuxer.h"
#include "Korrin/Proc/IStream.h"

#include <boost/exception_ptr.hpp>
#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace Korrin {
namespace Proc {

// Called on the processor's thread, one call at a time, with the processor's callback lock held. The receiver is not
// owned; it has no virtual destructor.
class IProcessingEvents
{
public:
    // The run failed; the output is closed. ProcessingError tells the code. No other call follows.
    virtual void OnException(boost::exception_ptr error) = 0;
    // At most every 200 ms and once at 100 % when done. Percent: the slowest stream's position against the longest
    // duration; with no duration (a live input) it stays 0 and the remaining seconds are -1.
    virtual void OnProgress(
        int percent, long long processedMs, long long totalMs, int elapsedSeconds, int remainingSeconds)
        = 0;
    virtual void OnStart() = 0; // the first call of a run
    virtual void OnPause() = 0; // never called by this processor
    virtual void OnResume() = 0; // never called by this processor
    virtual void OnStop() = 0; // every stream written and the file complete; not after Stop() or a failure

protected:
    ~IProcessingEvents() = default;
};

class IStreamProcessor : public virtual IRefCountable
{
public:
    // One receiver; null for none. Set it before Start().
    virtual void SetEventsReceiver(IProcessingEvents* receiver) = 0;
    // Returns at once; the run goes on the processor's thread. A second call does nothing.
    virtual void Start() = 0;
    // Asks the run to end after the packet it is writing: the encoders give out what they hold, the file is
    // completed and closed. Once Stop() returns no callback is running, and none comes later. Called from inside a
    // callback it only sets the request.
    virtual void Stop() = 0;
    // Waits until the run has ended and the file is closed (at once when it never started). Called from inside a
    // callback it returns at once. Releasing the last reference of a running processor stops and waits first.
    virtual void WaitForStop() = 0;
};

// A processor over the streams of ICodecFactory's encoders, in the order the muxer numbers them, writing through
// `muxer`. No stream throws FilterException with code 1; a stream that no encoder of the codec factory made, code 2;
// a null muxer or stream, std::invalid_argument. Failures of the run go to IProcessingEvents::OnException.
boost::intrusive_ptr<IStreamProcessor> CreateStreamProcessor(
    const std::vector<boost::intrusive_ptr<IStream>>& encoded, boost::intrusive_ptr<IMuxer> muxer);

} // namespace Proc
} // namespace Korrin
