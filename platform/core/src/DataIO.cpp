/*
 * Lets code written for the data stream interfaces write to and read from a std::string. Both
 * streams keep a bare pointer to the caller's string, which must therefore outlive them; the
 * Create functions refuse null.
 */
#include "Korrin/Core/DataIO.h"
#include "Korrin/RefCountedObject.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Korrin {
namespace Core {

namespace {

class StringOutput final : public RefCountedObject<IDataOutput>
{
public:
    explicit StringOutput(std::string* target)
        : m_target(target)
    { }
    void Write(const void* data, std::size_t size) override { m_target->append(static_cast<const char*>(data), size); }
    // Nothing to flush: Write has already appended its bytes to the target.
    void Close() override { }

private:
    std::string* m_target;
};

class StringInput final : public RefCountedObject<IDataInput>
{
public:
    explicit StringInput(const std::string* source)
        : m_source(source)
    { }
    std::size_t Read(void* data, std::size_t size) override
    {
        // The inner min keeps the subtraction from wrapping below zero. With 10 bytes, offset 8
        // and 5 requested, the count is 2; the next call returns 0, which marks the end.
        const std::size_t count = std::min(size, m_source->size() - std::min(m_offset, m_source->size()));
        std::memcpy(data, m_source->data() + m_offset, count);
        m_offset += count;
        return count;
    }

private:
    const std::string* m_source;
    std::size_t m_offset = 0;
};

} // namespace

boost::intrusive_ptr<IDataOutput> DataOutputString::Create(std::string* target)
{
    if (!target)
        throw std::invalid_argument("DataOutputString: null target");
    return new StringOutput(target);
}

boost::intrusive_ptr<IDataInput> DataInputString::Create(const std::string* source)
{
    if (!source)
        throw std::invalid_argument("DataInputString: null source");
    return new StringInput(source);
}

} // namespace Core
} // namespace Korrin
