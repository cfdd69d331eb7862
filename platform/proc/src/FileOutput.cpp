/*
 * Writes a local file through FFmpeg's buffered I/O and hands it out as a data output. The
 * constructor opens the file, Write() appends, and Close() flushes and reports what failed.
 * Because of the buffer, a write error may show only in a later call.
 */
#include "FileOutput.h"

#include "Korrin/Core/DataOutputFF.h"
#include "Korrin/Proc/FilterException.h"

#include <glog/logging.h>

#include <climits>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

namespace Korrin {
namespace Proc {

FileOutput::FileOutput(const ioPath& path)
    // The file protocol named outright: a path that looks like an address ("concat:a|b", "http://...") stays a file.
    : m_url("file:" + path.utf8string())
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avio_open2(&m_context, m_url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
    // FFmpeg leaves options it did not use in the dictionary, so it is freed whether or not the
    // open succeeded.
    av_dict_free(&options);
    if (opened < 0 || !m_context)
        KORRIN_THROW_FFMPEG("Can not create output file " + path.utf8string(), ERROR_CREATE_OUTPUT, opened);
}

FileOutput::~FileOutput()
{
    if (!m_context)
        return;
    try {
        // An exception must not leave a destructor, so a failure is only logged here; a caller
        // that needs to know calls Close() itself.
        Close();
    } catch (const std::exception& error) {
        LOG(ERROR) << error.what();
    }
}

void FileOutput::Write(const void* data, std::size_t size)
{
    if (!m_context)
        KORRIN_THROW_FILTER("Write to a closed output file", ERROR_MUXING);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        // avio_write() takes an int, so larger blocks go out in parts.
        const int part = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
        avio_write(m_context, bytes, part);
        bytes += part;
        size -= static_cast<std::size_t>(part);
    }
    if (m_context->error < 0)
        KORRIN_THROW_FFMPEG("Can not write the output file", ERROR_MUXING, m_context->error);
}

void FileOutput::Close()
{
    if (!m_context)
        return;
    avio_flush(m_context);
    // Read before closing, which frees the context and sets m_context to null.
    const int failed = m_context->error;
    const int closed = avio_closep(&m_context);
    if (failed < 0 || closed < 0)
        KORRIN_THROW_FFMPEG("Can not complete the output file", ERROR_MUXING, failed < 0 ? failed : closed);
}

} // namespace Proc

namespace Core {

boost::intrusive_ptr<IDataOutput> DataOutputFF::Create(const ioPath& path)
{
    return new Proc::FileOutput(path);
}

} // namespace Core
} // namespace Korrin
