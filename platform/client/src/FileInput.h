// FFmpeg input over a file descriptor we opened and checked ourselves, so only regular files are ever read and a
// FIFO or device is never opened for reading.
#pragma once

#include "Korrin/ioPath.h"

extern "C" {
#include <libavformat/avio.h>
}

namespace Korrin {
namespace ClientAPI {

class FileInput
{
public:
    // Throws Proc::FilterException (code 27) when the path is not a readable regular file.
    explicit FileInput(const ioPath& path);
    ~FileInput();
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    AVIOContext* Context() { return m_context; }
    // Closes the file; reading and seeking fail from here on, the size stays known.
    void Close();
    long long Size() const { return m_size; }

private:
    static int Read(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    int m_fd = -1;
    long long m_size = 0;
    AVIOContext* m_context = nullptr;
};

} // namespace ClientAPI
} // namespace Korrin
