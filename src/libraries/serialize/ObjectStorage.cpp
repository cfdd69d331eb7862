/*
 * Takes ownership of strings and pictures passed as raw pointers and deletes them together with
 * the storage.
 */
#include "serialize/ObjectStorage.h"

#include "Types/Image.h"
#include "Types/String.h"

#include <vector>

namespace Serialize {

struct ObjectStorage::Impl
{
    std::vector<std::unique_ptr<Types::String const>> strings;
    std::vector<std::unique_ptr<Types::Image const>> images;
};

ObjectStorage::ObjectStorage()
    : m_impl(std::make_unique<Impl>())
{ }

// Defined here, where Impl is a complete type, as deleting it requires.
ObjectStorage::~ObjectStorage() = default;

void ObjectStorage::Obtain(Types::String const* string)
{
    // Null is neither stored nor counted; a pointer handed over twice would be deleted twice.
    if (string)
        m_impl->strings.emplace_back(string);
}

void ObjectStorage::Obtain(Types::Image const* image)
{
    if (image)
        m_impl->images.emplace_back(image);
}

int ObjectStorage::StringCount() const
{
    return static_cast<int>(m_impl->strings.size());
}

int ObjectStorage::ImageCount() const
{
    return static_cast<int>(m_impl->images.size());
}

} // namespace Serialize
