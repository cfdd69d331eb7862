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

// what() is the TagDescription. Raise with boost::throw_exception so the function, file and line come along.
struct FilterException : virtual std::exception, virtual boost::exception
{
    const char* what() const noexcept override;
};

// Error codes the layer raises.
enum ErrorCodes {
    ERROR_TERMINATED = 8,
    ERROR_NO_ENCODER = 10,
    ERROR_ENCODER_OPEN = 11,
    ERROR_OTHER = 13,
    ERROR_OUT_OF_MEMORY = 14,
    ERROR_PROTECTED_INPUT = 18,
    ERROR_CREATE_OUTPUT = 25,
    ERROR_INPUT_CORRUPT = 27
};

// Throws a FilterException with the description, the code and the call stack.
[[noreturn]] void ThrowFilterException(
    const std::string& description, int code, const char* function, const char* file, int line);

} // namespace Proc
} // namespace Korrin

#define KORRIN_THROW_FILTER(description, code)                                                                         \
    ::Korrin::Proc::ThrowFilterException((description), (code), BOOST_CURRENT_FUNCTION, __FILE__, __LINE__)
