/*
 * Turns a captured exception into a plain error record by rethrowing it and reading whichever
 * details are attached to it. A null pointer, or an exception of a type not caught by name, gives
 * ERROR_OTHER.
 */
#include "Korrin/Proc/ProcessingError.h"
#include "Korrin/Proc/FilterException.h"

#include <boost/exception/get_error_info.hpp>

#include <new>

namespace Korrin {
namespace Proc {

ProcessingError ProcessingError::MakeProcessingErrorFromException(boost::exception_ptr error)
{
    ProcessingError result;
    result.m_code = ERROR_OTHER;
    if (!error)
        return result;
    try {
        boost::rethrow_exception(error);
    } catch (const boost::exception& failure) {
        // An attached code wins over the bad_alloc check. The codec and the system error are read
        // on their own, whichever code was chosen.
        if (const int* code = boost::get_error_info<TagErrorCode>(failure))
            result.m_code = *code;
        else if (dynamic_cast<const std::bad_alloc*>(&failure))
            // boost::current_exception() hands a std::bad_alloc on wrapped in a boost::exception.
            result.m_code = ERROR_OUT_OF_MEMORY;
        if (const std::string* codec = boost::get_error_info<TagCodecId>(failure))
            result.m_codecId = *codec;
        if (const int* system = boost::get_error_info<TagSystemError>(failure))
            result.m_systemError = *system;
    } catch (const std::bad_alloc&) {
        result.m_code = ERROR_OUT_OF_MEMORY;
    } catch (...) { }
    return result;
}

} // namespace Proc
} // namespace Korrin
