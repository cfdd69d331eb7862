#include "serialize/ObjectFactory.h"

#include "serialize/Predeclarator.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace Serialize {

class ObjectFactory::Impl
{
public:
    static Impl& GetImpl()
    {
        static Impl registry;
        return registry;
    }

    // Looked up by the C string itself (std::less<>), so a lookup builds no std::string.
    std::map<std::string, std::unique_ptr<BaseCreator const>, std::less<>> creators;
    // Creators of unregistered names stay alive until exit, as objects they made may still be around.
    std::vector<std::unique_ptr<BaseCreator const>> retired;
    // Set by every lookup, from whatever thread reads an archive.
    std::atomic<bool> lookedUp { false };
};

namespace {

[[noreturn]] void throwUnregistered(char const* name)
{
    throw std::domain_error(std::string("Unregistred object type detected: ") + name);
}

} // namespace

ISerializable* ObjectFactory::CreateObject(char const* name) const
{
    Impl& registry = Impl::GetImpl();
    registry.lookedUp.store(true, std::memory_order_relaxed);
    auto const found = registry.creators.find(std::string_view(name));
    if (found == registry.creators.end())
        throwUnregistered(name);
    return found->second->CreateObject();
}

void ObjectFactory::RegisterType(char const* name, BaseCreator const* creator)
{
    std::unique_ptr<BaseCreator const> owned(creator);
    Impl& registry = Impl::GetImpl();
    if (registry.creators.count(name))
        throw std::domain_error(std::string("Some class already registered with name ") + name);
    // Lookups take no lock: the registry must be complete before the first of them.
    Q_ASSERT_X(!registry.lookedUp.load(std::memory_order_relaxed), "ObjectFactory::RegisterType",
        "registration after the first lookup");
    registry.creators.emplace(name, std::move(owned));
}

void ObjectFactory::UnregisterType(char const* name)
{
    Impl& registry = Impl::GetImpl();
    auto const found = registry.creators.find(name);
    if (found == registry.creators.end())
        throwUnregistered(name);
    registry.retired.push_back(std::move(found->second));
    registry.creators.erase(found);
}

std::vector<std::string> ObjectFactory::RegisteredNames() const
{
    std::vector<std::string> names;
    for (auto const& entry : Impl::GetImpl().creators)
        names.push_back(entry.first);
    return names;
}

BaseCreator::~BaseCreator() = default;

Registrator::Registrator(char const* name, BaseCreator const* creator)
{
    ObjectFactory().RegisterType(name, creator);
}

Registrator::Registrator(bool) { }

// The engine's own classes register here, next to the registry, so that every program that can look a name up also
// links their registration.
Registrator const Predeclare::s_registrator { Predeclare::NameInArchive(), new Predeclare::Creator };
Registrator const Predeclarator::s_registrator { Predeclarator::NameInArchive(), new Predeclarator::Creator };

} // namespace Serialize
