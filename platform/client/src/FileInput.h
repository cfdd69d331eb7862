// FFmpeg input over a file descriptor we opened and checked ourselves, so only regular files are ever read and a
// FIFO or device is never opened for reading.
//
// The inputs of one file share one open descriptor while the file stays as it was (same file, size and time of
// change): a preview reads a movie's picture and sound through readers of their own, and a project of many clips of
// one movie opens it for each clip it reads, yet the process holds the file open once. Each input reads at a position
// of its own, so no input moves another.
#pragma once

#include "Korrin/ioPath.h"

#include <memory>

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
    // Lets go of the file; reading and seeking fail from here on, the size stays known.
    void Close();
    long long Size() const { return m_size; }

    class OpenFile; // one open descriptor, shared

private:
    static int Read(void* opaque, uint8_t* buffer, int size);
    static int64_t Seek(void* opaque, int64_t offset, int whence);

    std::shared_ptr<const OpenFile> m_file;
    long long m_size = 0;
    long long m_position = 0;
    AVIOContext* m_context = nullptr;
};

} // namespace ClientAPI
} // namespace Korrin
