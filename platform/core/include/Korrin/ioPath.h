// A file-system path built from and read back as UTF-8.
#pragma once

#include <filesystem>
#include <string>

namespace Korrin {

class ioPath
{
public:
    ioPath();
    ioPath(const std::string& utf8);
    ioPath(const char* utf8);

    ioPath operator/(const ioPath& rhs) const;
    ioPath& operator/=(const ioPath& rhs);
    ioPath& make_preferred();
    ioPath absolute_path() const;
    std::string utf8string() const;
    bool empty() const;

    const std::filesystem::path& native() const { return m_path; }

private:
    explicit ioPath(std::filesystem::path path);

    std::filesystem::path m_path;
};

} // namespace Korrin
