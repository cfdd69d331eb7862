// The error code and codec of any exception that ended a processing run, for the messages shown to the user.
#pragma once

#include <boost/exception_ptr.hpp>
#include <string>

namespace Korrin {
namespace Proc {

class ProcessingError
{
public:
    // A boost::exception with TagErrorCode gives that code (and TagCodecId); std::bad_alloc gives 14; anything
    // else, a null pointer included, gives 13, so a failure is never shown without a reason.
    static ProcessingError MakeProcessingErrorFromException(boost::exception_ptr error);

    int GetErrorCode() const { return m_code; }
    std::string GetCodecID() const { return m_codecId; } // "" when none
    // The operating system's error number behind the failure (TagSystemError); 0 when none is known.
    int GetSystemError() const { return m_systemError; }

private:
    int m_code = 13;
    std::string m_codecId;
    int m_systemError = 0;
};

} // namespace Proc
} // namespace Korrin
