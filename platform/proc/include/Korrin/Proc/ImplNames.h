#pragma once

#include <string>

namespace Korrin {
namespace Proc {

// Implementation names the factories accept; "ogl" gives the same implementations as "default".
struct ImplNames
{
    static const std::string DEFAULT;
    static const std::string OGL;
};

} // namespace Proc
} // namespace Korrin
