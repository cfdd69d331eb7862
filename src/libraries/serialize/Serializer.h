#pragma once

#include "serialize/ISerializable.h"
#include "serialize/Predeclarator.h"
#include "serialize/Resolver.h"

namespace Serialize {

inline void ProcessObjectBody(ISerializer& archive, ISerializable const& object)
{
    object.Serialize(archive);
}
inline void ProcessObjectBody(ILogger& archive, ISerializable const& object)
{
    object.Logging(archive);
}

// The graph writer (over ISerializer) and the text logger (over ILogger). Each root is first walked by a dry run that
// lists every object it reaches; the writer then emits that list, the bodies of the objects that stand on their own,
// and a reference to the root. Inside a body a pointer is always a reference, so every object has one body.
template <class Archive> class Serializer final : public Archive
{
public:
    explicit Serializer(IFormatter& formatter);

    Archive& operator&(ISerializable const& object) override;
    Archive& operator&(ISerializable const* object) override;
    IFormatter& formatter() const override { return m_formatter; }

    // Writes the predeclaration list of a root as the root's own archive does, for a formatter that kept it.
    void WriteList(Predeclarator const& list);

    // Makes the logger print the object's body, and the bodies of its direct by-value members, at its next dump.
    void Forget(ISerializable const* object);
    // Objects this archive has declared. The logger forgets them all once they exceed `loggerCapacity`, so its
    // memory stays bounded (it meets a new copy of an object with every change).
    std::size_t KnownObjectCount() const { return m_predeclared.size(); }
    static constexpr std::size_t loggerCapacity = 65536;

private:
    void writeRoot(ISerializable const* root);
    void writeObject(ISerializable const* object);
    void writeList(Predeclarator const& list);

    int m_depth = 0;
    bool m_inBody = false;
    Resolver m_written; // objects whose body this archive holds
    Resolver m_predeclared; // objects this archive's dry runs declared
    IFormatter& m_formatter;
    Predeclarator m_declared; // every list of this archive, merged
};

extern template class Serializer<ISerializer>;
extern template class Serializer<ILogger>;

} // namespace Serialize
