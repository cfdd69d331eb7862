#pragma once

namespace Serialize {

// The identity of an archived object within one run; 0 means "no object". A type of its own, so that archive walks
// write it as an object reference and never as a plain 64-bit number.
class ObjectId
{
public:
    constexpr ObjectId() = default;
    constexpr explicit ObjectId(unsigned long long value)
        : m_value(value)
    { }

    constexpr unsigned long long value() const { return m_value; }

    friend constexpr bool operator==(ObjectId a, ObjectId b) { return a.m_value == b.m_value; }
    friend constexpr bool operator!=(ObjectId a, ObjectId b) { return a.m_value != b.m_value; }
    friend constexpr bool operator<(ObjectId a, ObjectId b) { return a.m_value < b.m_value; }

private:
    unsigned long long m_value = 0;
};

} // namespace Serialize
