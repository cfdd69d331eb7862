// The lockable stream: its input, unchanged, behind a gate that one thread can hold between Lock() and Unlock().
#include "StreamGate.h"

#include "Korrin/Proc/ISmartMap.h"
#include "Korrin/RefCountedObject.h"

#include <mutex>
#include <stdexcept>

namespace Korrin {
namespace Proc {

namespace {

// Forwards each call to the input and holds the gate for its duration, except in Terminate and
// IsTerminated.
class LockableStream final : public RefCountedObject<IStreamVideoLockable>
{
public:
    explicit LockableStream(boost::intrusive_ptr<IStreamVideo> input)
        : m_input(std::move(input))
    { }

    // Keeps the gate across several calls, so that a seek and the read after it can't be split by
    // another thread. Each Lock() needs its Unlock(), or other threads' gated calls wait on.
    void Lock() override { m_gate.lock(); }
    void Unlock() override { m_gate.unlock(); }

    void Initialize(const Core::Property& settings) override
    {
        std::lock_guard<StreamGate> lock(m_gate);
        m_input->Initialize(settings);
    }
    Core::Property GetSettings() const override
    {
        std::lock_guard<StreamGate> lock(m_gate);
        return m_input->GetSettings();
    }
    avTime GetDuration() const override
    {
        std::lock_guard<StreamGate> lock(m_gate);
        return m_input->GetDuration();
    }
    avTime GetPosition() override
    {
        std::lock_guard<StreamGate> lock(m_gate);
        return m_input->GetPosition();
    }
    // Takes no lock of its own, because Read() does.
    boost::intrusive_ptr<IData> ReadStream() override { return Read(); }
    void RequestSeek(avTime time, boost::intrusive_ptr<IStream> reference) override
    {
        std::lock_guard<StreamGate> lock(m_gate);
        m_input->RequestSeek(time, reference);
    }
    void DoSeek() override
    {
        std::lock_guard<StreamGate> lock(m_gate);
        m_input->DoSeek();
    }
    bool GetSeekResult() override
    {
        std::lock_guard<StreamGate> lock(m_gate);
        return m_input->GetSeekResult();
    }
    Core::Statistic GetStatistic() const override
    {
        std::lock_guard<StreamGate> lock(m_gate);
        return m_input->GetStatistic();
    }
    // Reaches the input at once, also while another thread holds the gate, so that a blocked read can end.
    void Terminate() override { m_input->Terminate(); }
    // Asked without the gate, so a thread can get an answer while another is inside a long read.
    bool IsTerminated() const override { return m_input->IsTerminated(); }
    void ReleaseInternalData() override
    {
        std::lock_guard<StreamGate> lock(m_gate);
        m_input->ReleaseInternalData();
    }
    boost::intrusive_ptr<IDataVideo> Read() override
    {
        // Held until the input returns, so other gated calls wait for as long as the read blocks.
        std::lock_guard<StreamGate> lock(m_gate);
        return m_input->Read();
    }
    boost::intrusive_ptr<Conf::IFormatCodecVideo> GetFormatCodec() const override
    {
        std::lock_guard<StreamGate> lock(m_gate);
        return m_input->GetFormatCodec();
    }

private:
    // Mutable because the const getters lock it too.
    mutable StreamGate m_gate;
    // The pointer is fixed at construction, which lets the two ungated methods use it without a
    // lock.
    const boost::intrusive_ptr<IStreamVideo> m_input;
};

} // namespace

boost::intrusive_ptr<IStreamVideoLockable> IStreamVideoLockable::Create(const boost::intrusive_ptr<IStreamVideo>& input)
{
    // Refused here because the methods use the input without testing it.
    if (!input)
        throw std::invalid_argument("Lockable stream: null input");
    return new LockableStream(input);
}

} // namespace Proc
} // namespace Korrin
