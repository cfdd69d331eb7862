#pragma once

#include "serialize/FormatterFake.h"
#include "serialize/ISerializable.h"

namespace Serialize {

class Predeclarator;
class Predeclare;
class Resolver;

// The dry run of a writing archive (the graph writer or the logger): walks objects through the same class code
// with a silent formatter and only lists what it meets, each object once, with the by-value members of each.
template <class Archive> class SerializerFake final : public Archive
{
public:
    SerializerFake(Resolver& resolver, Predeclarator& list);

    Archive& operator&(ISerializable const& object) override;
    Archive& operator&(ISerializable const* object) override;
    IFormatter& formatter() const override { return m_formatter; }

private:
    Resolver* m_resolver;
    Predeclarator* m_list;
    mutable FormatterFake m_formatter;
    Predeclare* m_current = nullptr; // the record whose body is being walked
};

extern template class SerializerFake<ISerializer>;
extern template class SerializerFake<ILogger>;

} // namespace Serialize
