#pragma once

#include <memory>

namespace Types {
class String;
class Image;
} // namespace Types

namespace Serialize {

// Owns the shared strings and pictures that a parser creates while it reads. Objects read through the parser point
// at them, so whoever keeps those objects keeps the storage alive as long.
class ObjectStorage
{
public:
    ObjectStorage();
    ~ObjectStorage(); // deletes every string and picture it holds
    ObjectStorage(ObjectStorage const&) = delete;
    ObjectStorage& operator=(ObjectStorage const&) = delete;

    // Takes over a non-null pointer; null is ignored. Equal values are not shared.
    void Obtain(Types::String const* string);
    void Obtain(Types::Image const* image);

    int StringCount() const;
    int ImageCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Serialize
