// The factories the processing library registers with the core manager (Korrin/Proc/Factories.h).
#pragma once

#include "Korrin/Proc/ICodecFactory.h"

#include <boost/intrusive_ptr.hpp>

namespace Korrin {
namespace Proc {

// The one codec factory of the process.
boost::intrusive_ptr<ICodecFactory> SharedCodecFactory();

} // namespace Proc
} // namespace Korrin
