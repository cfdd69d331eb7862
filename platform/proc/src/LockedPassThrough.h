// A stream over one input that keeps the input's duration, position and seeks, under its own lock: the base of the
// filters that only change the frames or chunks they read.
#pragma once

#include "Korrin/Proc/IStream.h"
#include "Korrin/RefCountedObject.h"

#include <mutex>
#include <stdexcept>
#include <string>

namespace Korrin {
namespace Proc {

template <class Interface, class Input> class LockedPassThrough : public RefCountedObject<Interface>
{
public:
    void Initialize(const Core::Property&) override { }
    Core::Property GetSettings() const override { return Core::Property(); }
    avTime GetDuration() const override { return m_input->GetDuration(); }
    avTime GetPosition() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_input->GetPosition();
    }
    boost::intrusive_ptr<IData> ReadStream() override { return this->Read(); }
    void RequestSeek(avTime time, boost::intrusive_ptr<IStream> reference) override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_input->RequestSeek(time, reference);
    }
    void DoSeek() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_input->DoSeek();
    }
    bool GetSeekResult() override { return m_input->GetSeekResult(); }
    Core::Statistic GetStatistic() const override { return m_input->GetStatistic(); }
    void Terminate() override { m_input->Terminate(); }
    bool IsTerminated() const override { return m_input->IsTerminated(); }
    void ReleaseInternalData() override { m_input->ReleaseInternalData(); }

protected:
    LockedPassThrough(boost::intrusive_ptr<Input> input, const char* name)
        : m_input(std::move(input))
    {
        if (!m_input)
            throw std::invalid_argument(std::string(name) + ": null input");
    }

    mutable std::recursive_mutex m_mutex;
    const boost::intrusive_ptr<Input> m_input;
};

} // namespace Proc
} // namespace Korrin
