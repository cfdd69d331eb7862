// The error that the processing library's operations throw.
#pragma once

#include "Korrin/Tags.h"

#include <boost/exception/exception.hpp>
#include <boost/exception/info.hpp>
#include <exception>
#include <string>

namespace Korrin {
namespace Proc {

typedef boost::error_info<struct tag_error_code, int> TagErrorCode;
typedef boost::error_info<struct tag_codec_id, std::string> TagCodecId;
// The operating system's error number behind a failure (ENOSPC for a full disk), when there is one.
typedef boost::error_info<struct tag_system_error, int> TagSystemError;

// what() is the TagDescription. Raise with boost::throw_exception so the function, file and line come along.
struct FilterException : virtual std::exception, virtual boost::exception
{
    const char* what() const noexcept override;
};

// Error codes the layer raises (the user's texts for them belong to the program). Codes 10 and 11 are raised for the
// MP3 codec only, the one codec the program has a text for; other codecs get 13 with the same codec id.
enum ErrorCodes {
    ERROR_NO_STREAMS = 1, // a processor without any encoded stream
    ERROR_STREAM_TYPE = 2, // an encoded stream that is neither video nor audio, or not made by the codec factory
    ERROR_INVALID_FORMAT = 3, // unknown container, or a codec tree that can not be read
    ERROR_TYPE_NOT_IN_CONTAINER = 4, // the container holds no stream of that type
    ERROR_TOO_MANY_STREAMS = 5, // more streams of a type than the container holds
    ERROR_CODEC_NOT_IN_CONTAINER = 6, // the container can not hold the codec
    ERROR_NO_AUDIO_FOR_AUDIO_CONTAINER = 7, // an audio-only container without an audio stream
    ERROR_TERMINATED = 8,
    ERROR_NO_ENCODER = 10,
    ERROR_ENCODER_OPEN = 11,
    ERROR_OTHER = 13,
    ERROR_OUT_OF_MEMORY = 14,
    ERROR_ENCODING = 15,
    ERROR_MUXING = 16, // writing the header, a packet or the trailer failed
    ERROR_INTERNAL = 17,
    ERROR_PROTECTED_INPUT = 18,
    ERROR_CREATE_OUTPUT = 25,
    ERROR_INPUT_CORRUPT = 27
};

// Throws a FilterException with the description, the code and the call stack.
[[noreturn]] void ThrowFilterException(
    const std::string& description, int code, const char* function, const char* file, int line);
// The same with the codec the failure is about.
[[noreturn]] void ThrowCodecException(const std::string& description, int code, const std::string& codecId,
    const char* function, const char* file, int line);
// The same for a failed FFmpeg call: its error's text is added to the description, and an error that stands for an
// operating system error goes along as TagSystemError.
[[noreturn]] void ThrowFFmpegException(
    const std::string& description, int code, int ffmpegError, const char* function, const char* file, int line);

} // namespace Proc
} // namespace Korrin

#define KORRIN_THROW_FILTER(description, code)                                                                         \
    ::Korrin::Proc::ThrowFilterException((description), (code), BOOST_CURRENT_FUNCTION, __FILE__, __LINE__)
#define KORRIN_THROW_FFMPEG(description, code, ffmpegError)                                                            \
    ::Korrin::Proc::ThrowFFmpegException(                                                                              \
        (description), (code), (ffmpegError), BOOST_CURRENT_FUNCTION, __FILE__, __LINE__)
#define KORRIN_THROW_CODEC(description, code, codecId)                                                                 \
    ::Korrin::Proc::ThrowCodecException((description), (code), (codecId), BOOST_CURRENT_FUNCTION, __FILE__, __LINE__)
