#include "FileInput.h"

#include "Korrin/Proc/FilterException.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace Korrin {
namespace ClientAPI {

namespace {

constexpr int kBufferSize = 64 * 1024;

[[noreturn]] void Fail(const ioPath& path, const std::string& reason)
{
    KORRIN_THROW_FILTER("Can not open \"" + path.utf8string() + "\": " + reason, Proc::ERROR_INPUT_CORRUPT);
}

} // namespace

FileInput::FileInput(const ioPath& path)
{
    // O_NONBLOCK: opening a FIFO without a writer must not wait; the descriptor is checked before any read.
    m_fd = ::open(path.utf8string().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        Fail(path, std::strerror(errno));
    struct stat status;
    if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(m_fd);
        Fail(path, "not a regular file");
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    m_size = status.st_size;

    unsigned char* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (buffer)
        m_context = avio_alloc_context(buffer, kBufferSize, 0, this, &FileInput::Read, nullptr, &FileInput::Seek);
    if (!m_context) {
        av_free(buffer);
        ::close(m_fd);
        KORRIN_THROW_FILTER("Out of memory", Proc::ERROR_OUT_OF_MEMORY);
    }
}

FileInput::~FileInput()
{
    if (m_context) {
        av_freep(&m_context->buffer);
        avio_context_free(&m_context);
    }
    Close();
}

void FileInput::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int FileInput::Read(void* opaque, uint8_t* buffer, int size)
{
    FileInput* self = static_cast<FileInput*>(opaque);
    if (self->m_fd < 0)
        return AVERROR(EBADF);
    for (;;) {
        const ssize_t got = ::read(self->m_fd, buffer, static_cast<size_t>(size));
        if (got > 0)
            return static_cast<int>(got);
        if (got == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

int64_t FileInput::Seek(void* opaque, int64_t offset, int whence)
{
    FileInput* self = static_cast<FileInput*>(opaque);
    if (whence & AVSEEK_SIZE)
        return self->m_size;
    if (self->m_fd < 0)
        return AVERROR(EBADF);
    const off_t result = ::lseek(self->m_fd, offset, whence & ~AVSEEK_FORCE);
    return result < 0 ? AVERROR(errno) : result;
}

} // namespace ClientAPI
} // namespace Korrin
