// The file a muxer writes (Core::DataOutputFF): an FFmpeg I/O context over a local file.
#pragma once

#include "Korrin/Core/DataIO.h"
#include "Korrin/RefCountedObject.h"
#include "Korrin/ioPath.h"

#include <string>

struct AVIOContext;

namespace Korrin {
namespace Proc {

class FileOutput final : public RefCountedObject<Core::IDataOutput>
{
public:
    // Creates or empties the file; FilterException with code 25 when that is not possible.
    explicit FileOutput(const ioPath& path);

    // Both throw FilterException with code 16 when the file can not be written.
    void Write(const void* data, std::size_t size) override;
    void Close() override;

    // The open context (null once closed), for the muxer that writes through it.
    AVIOContext* Context() const { return m_context; }
    // The address FFmpeg opened: the path behind the "file:" protocol.
    const std::string& Url() const { return m_url; }

private:
    ~FileOutput() override;

    std::string m_url;
    AVIOContext* m_context = nullptr;
};

} // namespace Proc
} // namespace Korrin
