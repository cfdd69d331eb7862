#pragma once

#include "serialize/ISerializable.h"
#include "serialize/Predeclarator.h"
#include "serialize/Resolver.h"

#include <vector>

namespace Serialize {

// The graph reader. A root read takes the predeclaration list first, creates every object that stands on its own
// through the type registry and binds the stream's ids to the new objects and their by-value members; only then
// does it read the bodies, so references resolve wherever they stand. A read that throws deletes the objects it
// created before the exception leaves.
class Deserializer final : public IDeserializer
{
public:
    explicit Deserializer(IParser& parser);

    IDeserializer& operator&(ISerializable& object) override;
    IDeserializer& operator&(ISerializable*& object) override;
    IDeserializer& operator&(ISerializable const*& object) override;
    IParser& parser() const override { return m_parser; }

    // The objects the last root read created, whether or not they are reachable from its root. The reader owns
    // none of them.
    std::vector<ISerializable*> const& CreatedObjects() const { return m_created; }

private:
    class LocalResolver;

    void readRoot(ISerializable*& root);
    ISerializable* readReference();

    int m_depth = 0;
    IParser& m_parser;
    Resolver m_bound; // stream id -> object in memory
    Predeclarator m_declared;
    std::vector<ISerializable*> m_created;
};

} // namespace Serialize
