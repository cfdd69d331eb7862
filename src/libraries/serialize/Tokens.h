#pragma once

#include "serialize/ObjectId.h"

// The structure tokens that pass between an archive and its formatter or parser. Callers build them on the stack and
// pass them by const reference; an end token points at the start token it closes.
namespace Serialize {

// The name of the next field. The member's address travels along; the formatters here read only the name.
struct Name
{
    char const* name = nullptr;
    void const* member = nullptr;
};

struct BodyStart
{
    char const* typeName = nullptr; // archive name of the object's class
    ObjectId const* objectId = nullptr;
};

struct BodyEnd
{
    BodyStart const* start = nullptr;
};

struct ObjectRef
{
    ObjectId objectId; // 0 for a null reference
};

struct ArrayStart
{
    int count = 0;
};

struct ArrayEnd
{
    ArrayStart const* start = nullptr;
};

// Items are numbered from 1.
struct ItemStart
{
    int index = 0;
};

struct ItemEnd
{
    ItemStart const* start = nullptr;
};

} // namespace Serialize
