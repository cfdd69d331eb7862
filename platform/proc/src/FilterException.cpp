#include "Korrin/Proc/FilterException.h"
#include "Korrin/CallStack.h"
#include "Korrin/Core/FFmpegErrorWatch.h"
#include "Korrin/Proc/ImplNames.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>

extern "C" {
#include <libavutil/error.h>
}

namespace Korrin {
namespace Proc {

namespace {

// Error numbers of the operating system are small; FFmpeg's own error tags are four letters, far beyond.
constexpr int kLargestSystemError = 4096;

} // namespace

const std::string ImplNames::DEFAULT = "default";
const std::string ImplNames::OGL = "ogl";

const char* FilterException::what() const noexcept
{
    const std::string* description = boost::get_error_info<TagDescription>(*this);
    return description ? description->c_str() : "FilterException";
}

void ThrowFilterException(const std::string& description, int code, const char* function, const char* file, int line)
{
    FilterException error;
    error << TagDescription(description) << TagErrorCode(code) << TagCallStack(GetCallStack());
    boost::throw_exception(error, boost::source_location(file, line, function));
}

void ThrowCodecException(const std::string& description, int code, const std::string& codecId, const char* function,
    const char* file, int line)
{
    FilterException error;
    error << TagDescription(description) << TagErrorCode(code) << TagCodecId(codecId) << TagCallStack(GetCallStack());
    boost::throw_exception(error, boost::source_location(file, line, function));
}

void ThrowFFmpegException(
    const std::string& description, int code, int ffmpegError, const char* function, const char* file, int line)
{
    FilterException error;
    error << TagDescription(description + ": " + Core::FFmpegErrorText(ffmpegError)) << TagErrorCode(code)
          << TagCallStack(GetCallStack());
    // FFmpeg gives an operating system error as its negated number; its own errors lie far below.
    if (ffmpegError < 0 && ffmpegError > -kLargestSystemError)
        error << TagSystemError(AVUNERROR(ffmpegError));
    boost::throw_exception(error, boost::source_location(file, line, function));
}

} // namespace Proc
} // namespace Korrin
