#pragma once

// Small archived classes for the engine's tests: every value kind, objects held by value and by pointer, a derived
// class with an archived base, containers, and a class that is deliberately left unregistered.

#include "serialize/ISerializable.h"
#include "serialize/ObjectFactory.h"
#include "serialize/Record.h"

#include <QFile>

#include <deque>
#include <map>
#include <string>

namespace SerializeTest {

// The whole content of a file; empty when it cannot be read.
inline QByteArray fileBytes(QString const& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Counts live test objects, so a test can see that a failed read leaves nothing behind.
struct Counted
{
    static int live;
    Counted() { ++live; }
    Counted(Counted const&) { ++live; }
    Counted& operator=(Counted const&) = default;
    ~Counted() { --live; }
};

using Serialize::body;
using Serialize::field;

class Leaf : public Serialize::ISerializable, public Counted
{
    SERIALIZE_ARCHIVED(Leaf, "Test::Leaf")
    int number = 0;
    double ratio = 0.0;

    template <class Archive> void InteractionWithArchive(Archive& archive)
    {
        field(archive, "number", number);
        field(archive, "ratio", ratio);
    }
};

class Node : public Serialize::ISerializable, public Counted
{
    SERIALIZE_ARCHIVED(Node, "Test::Node")
    std::string label;
    long long count = 0;
    bool flag = false;
    unsigned int small = 0;
    unsigned long long big = 0;
    Types::String const* title = nullptr;
    Node const* peer = nullptr;
    Leaf const* leafPointer = nullptr;
    Serialize::ISerializable const* anything = nullptr;
    Leaf leaf;
    std::deque<Node const*> children;
    std::deque<Leaf> leaves;
    std::map<Node const*, Leaf> placements;

    template <class Archive> void InteractionWithArchive(Archive& archive)
    {
        field(archive, "label", label);
        field(archive, "count", count);
        field(archive, "flag", flag);
        field(archive, "small", small);
        field(archive, "big", big);
        field(archive, "title", title);
        field(archive, "peer", peer);
        field(archive, "leafPointer", leafPointer);
        field(archive, "anything", anything);
        field(archive, "leaf", leaf);
        field(archive, "children", children);
        field(archive, "leaves", leaves);
        field(archive, "placements", placements);
    }
};

// Writes its archived base as a "BaseOfObject" body under the base's name and with its own id.
class Derived : public Node
{
    SERIALIZE_ARCHIVED(Derived, "Test::Derived")
    int extra = 0;

    template <class Archive> void InteractionWithArchive(Archive& archive)
    {
        Serialize::base<Node>(archive, *this);
        field(archive, "extra", extra);
    }
};

// The smallest record of the archive's documentation: a colour and a width.
class Pen : public Serialize::ISerializable, public Counted
{
    SERIALIZE_ARCHIVED(Pen, "Test::Pen")
    unsigned int color = 0;
    int width = 0;

    template <class Archive> void InteractionWithArchive(Archive& archive)
    {
        field(archive, "color", color);
        field(archive, "width", width);
    }
};

// Two picture fields, for the content hooks.
class Picture : public Serialize::ISerializable, public Counted
{
    SERIALIZE_ARCHIVED(Picture, "Test::Picture")
    Types::Image const* first = nullptr;
    Types::Image const* second = nullptr;
    Types::String const* caption = nullptr;

    template <class Archive> void InteractionWithArchive(Archive& archive)
    {
        field(archive, "first", first);
        field(archive, "second", second);
        field(archive, "caption", caption);
    }
};

// Archived but never registered: a reader cannot create it.
class Unregistered : public Serialize::ISerializable, public Counted
{
public:
    static char const* NameInArchive() { return "Test::Unregistered"; }
    std::string GetNameInArchive() const override { return NameInArchive(); }
    void Serialize(Serialize::ISerializer& archive) const override { body(archive, *this); }
    void Deserialize(Serialize::IDeserializer& archive) override { body(archive, *this); }
    void Logging(Serialize::ILogger& archive) const override { body(archive, *this); }
    template <class Archive> void InteractionWithArchive(Archive&) { }
};

} // namespace SerializeTest
