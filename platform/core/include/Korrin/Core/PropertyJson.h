// Property trees as JSON: objects keep their member order, arrays their element order; strings are UTF-8.
// Integers are Int64 and numbers with a fraction or exponent Double; a ratio is written "n/d" ("original" for 0/0)
// and read back as that string, which GetRatio() understands; null is an empty node.
#pragma once

#include "Korrin/Core/DataIO.h"
#include "Korrin/Core/Property.h"

#include <string>

namespace Korrin {
namespace Core {

struct PropertyJson
{
    // The node's value as JSON; without `whole`, an object or array is written without its children.
    static std::string Write(const Property& node, bool whole = true);
    // A node named `name` from JSON text; PropertyException for text that is not JSON (or nests too deep).
    static Property Read(const std::string& text, const std::string& name = "");
};

struct PropertySerializer
{
    // One JSON object with one member: the root's name and its value, as {"recent":["/a.zvrj"]}.
    static void Serialize(const Property& tree, boost::intrusive_ptr<IDataOutput> out, bool whole);
    // Replaces `tree`; PropertyException for text it cannot read (the tree is then unchanged).
    static void Deserialize(Property& tree, boost::intrusive_ptr<IDataInput> in, bool whole);
    // Deserialize of the whole tree for text that may have broken off: on a PropertyException `tree` holds what was
    // read before the fault (the root member and its children completed so far), or stays unchanged when not even
    // the root member began.
    static void DeserializePrefix(Property& tree, boost::intrusive_ptr<IDataInput> in);
};

} // namespace Core
} // namespace Korrin
