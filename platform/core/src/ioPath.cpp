/*
 * Wraps std::filesystem::path behind an interface of UTF-8 strings.
 */
#include "Korrin/ioPath.h"

#include <stdexcept>

namespace Korrin {

// On Linux the narrow encoding of a path is its bytes, so UTF-8 passes through unchanged.
ioPath::ioPath() = default;

ioPath::ioPath(const std::string& utf8)
    : m_path(utf8)
{ }

// Refuses null before the assignment, which would otherwise read through the pointer.
ioPath::ioPath(const char* utf8)
{
    if (!utf8)
        throw std::invalid_argument("ioPath: null path");
    m_path = utf8;
}

ioPath::ioPath(std::filesystem::path path)
    : m_path(std::move(path))
{ }

// An absolute right side replaces the left: "/a" / "/b" is "/b".
ioPath ioPath::operator/(const ioPath& rhs) const
{
    return ioPath(m_path / rhs.m_path);
}

ioPath& ioPath::operator/=(const ioPath& rhs)
{
    m_path /= rhs.m_path;
    return *this;
}

ioPath& ioPath::make_preferred()
{
    m_path.make_preferred();
    return *this;
}

// Resolves against the current directory without touching symbolic links; on an error the path
// comes back unchanged instead of an exception.
ioPath ioPath::absolute_path() const
{
    std::error_code error;
    std::filesystem::path result = std::filesystem::absolute(m_path, error);
    return error ? *this : ioPath(result);
}

std::string ioPath::utf8string() const
{
    return m_path.string();
}

bool ioPath::empty() const
{
    return m_path.empty();
}

} // namespace Korrin
