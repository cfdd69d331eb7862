#include "serialize/ISerializable.h"

#include <atomic>

namespace Serialize {

namespace details {
// Constant-initialised, so no object built during static initialisation can take an id that is issued again later.
std::atomic<unsigned long long> g_nextOid { 0 };
} // namespace details

ObjectId ISerializable::MemoryObjectId::GetNextId()
{
    return ObjectId(details::g_nextOid.fetch_add(1, std::memory_order_relaxed) + 1);
}

ISerializable::ISerializable()
    : m_objectId(MemoryObjectId::GetNextId())
{ }

ISerializable::ISerializable(ISerializable const&)
    : m_objectId(MemoryObjectId::GetNextId())
{ }

ISerializable::~ISerializable() = default;

ISerializer::~ISerializer() = default;
IDeserializer::~IDeserializer() = default;
ILogger::~ILogger() = default;
IFormatter::~IFormatter() = default;
bool IFormatter::keep(std::unique_ptr<Predeclarator>&)
{
    return false;
}
IParser::~IParser() = default;

} // namespace Serialize
