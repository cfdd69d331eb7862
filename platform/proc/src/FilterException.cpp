#include "Korrin/Proc/FilterException.h"
#include "Korrin/CallStack.h"
#include "Korrin/Proc/ImplNames.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>

namespace Korrin {
namespace Proc {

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

} // namespace Proc
} // namespace Korrin
