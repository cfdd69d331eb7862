// A file for a muxer to write. Declared with the core's other data outputs; made by the processing library
// (korrin_proc), whose muxers write through it and whose error codes it reports, so a program that calls it links
// korrin_proc.
#pragma once

#include "Korrin/Core/DataIO.h"
#include "Korrin/ioPath.h"

#include <boost/intrusive_ptr.hpp>

namespace Korrin {
namespace Core {

struct DataOutputFF
{
    // Creates (or empties) the file at once. A file that can not be created throws Proc::FilterException with
    // code 25. Write() appends; Close() flushes and closes the file (it is idempotent, and the last release closes
    // too). A muxer made with the output writes its container through it.
    static boost::intrusive_ptr<IDataOutput> Create(const ioPath& path);
};

} // namespace Core
} // namespace Korrin
