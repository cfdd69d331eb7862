// Byte sinks and sources of the media libraries.
#pragma once

#include "Korrin/IRefCountable.h"

#include <boost/intrusive_ptr.hpp>
#include <cstddef>
#include <string>

namespace Korrin {
namespace Core {

class IDataOutput : public virtual IRefCountable
{
public:
    virtual void Write(const void* data, std::size_t size) = 0;
    virtual void Close() = 0;
};

class IDataInput : public virtual IRefCountable
{
public:
    virtual std::size_t Read(void* data, std::size_t size) = 0; // 0 at the end
};

struct DataOutputString
{
    // Appends to *target, which must outlive the output.
    static boost::intrusive_ptr<IDataOutput> Create(std::string* target);
};

struct DataInputString
{
    // Reads *source from its start; *source must outlive the input.
    static boost::intrusive_ptr<IDataInput> Create(const std::string* source);
};

} // namespace Core
} // namespace Korrin
