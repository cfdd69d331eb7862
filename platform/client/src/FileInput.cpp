#include "FileInput.h"

#include "Korrin/Proc/FilterException.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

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

// A file as it stands: its path, the file it names, and its size and time of change.
using FileKey = std::tuple<std::string, dev_t, ino_t, off_t, time_t, long>;

FileKey KeyOf(const ioPath& path, const struct stat& status)
{
    return { path.utf8string(), status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec,
        status.st_mtim.tv_nsec };
}

} // namespace

class FileInput::OpenFile
{
public:
    // Opens the file and checks that it is a regular one; throws otherwise.
    explicit OpenFile(const ioPath& path)
    {
        // O_NONBLOCK: opening a FIFO without a writer must not wait; the descriptor is checked before any read.
        m_fd = ::open(path.utf8string().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            Fail(path, std::strerror(errno));
        if (::fstat(m_fd, &m_status) != 0 || !S_ISREG(m_status.st_mode)) {
            ::close(m_fd);
            Fail(path, "not a regular file");
        }
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    }
    ~OpenFile() { ::close(m_fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Descriptor() const { return m_fd; }
    const struct stat& Status() const { return m_status; }

private:
    int m_fd = -1;
    struct stat m_status
    {
    };
};

namespace {

// The open files by what they were when opened; an entry lives as long as some input holds its file.
class OpenFiles
{
public:
    static std::shared_ptr<const FileInput::OpenFile> Open(const ioPath& path)
    {
        OpenFiles& files = Instance();
        struct stat status;
        // A path that is no regular file now is opened as it is, to fail as it should.
        if (::stat(path.utf8string().c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            const std::lock_guard<std::mutex> lock(files.m_mutex);
            const auto found = files.m_files.find(KeyOf(path, status));
            if (found != files.m_files.end()) {
                if (std::shared_ptr<const FileInput::OpenFile> shared = found->second.lock())
                    return shared;
            }
        }
        // Opened without the lock: other files open meanwhile. Two openings of one file at once keep the last.
        auto opened = std::make_shared<const FileInput::OpenFile>(path);
        const std::lock_guard<std::mutex> lock(files.m_mutex);
        files.DropClosed();
        files.m_files[KeyOf(path, opened->Status())] = opened;
        return opened;
    }

private:
    static OpenFiles& Instance()
    {
        static OpenFiles* files = new OpenFiles(); // never destroyed: inputs may outlive static objects
        return *files;
    }

    void DropClosed()
    {
        for (auto file = m_files.begin(); file != m_files.end();) {
            if (file->second.expired())
                file = m_files.erase(file);
            else
                ++file;
        }
    }

    std::mutex m_mutex;
    std::map<FileKey, std::weak_ptr<const FileInput::OpenFile>> m_files;
};

} // namespace

FileInput::FileInput(const ioPath& path)
    : m_file(OpenFiles::Open(path))
    , m_size(m_file->Status().st_size)
{
    unsigned char* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (buffer)
        m_context = avio_alloc_context(buffer, kBufferSize, 0, this, &FileInput::Read, nullptr, &FileInput::Seek);
    if (!m_context) {
        av_free(buffer);
        KORRIN_THROW_FILTER("Out of memory", Proc::ERROR_OUT_OF_MEMORY);
    }
}

FileInput::~FileInput()
{
    if (m_context) {
        av_freep(&m_context->buffer);
        avio_context_free(&m_context);
    }
}

void FileInput::Close()
{
    m_file.reset();
}

int FileInput::Read(void* opaque, uint8_t* buffer, int size)
{
    FileInput* self = static_cast<FileInput*>(opaque);
    if (!self->m_file)
        return AVERROR(EBADF);
    for (;;) {
        const ssize_t got = ::pread(self->m_file->Descriptor(), buffer, static_cast<size_t>(size), self->m_position);
        if (got > 0) {
            self->m_position += got;
            return static_cast<int>(got);
        }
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
    if (!self->m_file)
        return AVERROR(EBADF);
    long long target = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        target += self->m_position;
        break;
    case SEEK_END:
        target += self->m_size;
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (target < 0)
        return AVERROR(EINVAL);
    self->m_position = target;
    return target;
}

} // namespace ClientAPI
} // namespace Korrin
