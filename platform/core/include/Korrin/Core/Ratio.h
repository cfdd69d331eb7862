// A ratio of two signed 64-bit values, kept exactly as given (never reduced).
#pragma once

namespace Korrin {
namespace Core {

struct Ratio
{
    long long num = 0;
    long long den = 0;

    long long numerator() const { return num; }
    long long denominator() const { return den; }
    bool operator==(const Ratio& other) const { return num == other.num && den == other.den; }
    bool operator!=(const Ratio& other) const { return !(*this == other); }
};

} // namespace Core
} // namespace Korrin
