#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace TestSupport {

// Names the cases of a parameterized suite after the `name` of each parameter, so ctest lists Suite/Test/case_name
// and never the printed bytes of a parameter (which change between builds). GoogleTest accepts letters, digits and
// underscores in a name: every other character becomes an underscore.
struct CaseName
{
    static std::string sanitized(std::string name)
    {
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    }

    template <class Param> std::string operator()(const testing::TestParamInfo<Param>& info) const
    {
        return sanitized(info.param.name);
    }
};

} // namespace TestSupport
