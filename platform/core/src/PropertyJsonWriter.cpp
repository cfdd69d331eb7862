/*
 * Writes a Property tree as compact JSON text. WriteValue recurses through the containers and
 * appends to one shared string, with WriteString quoting names and texts. PropertyJson::Write
 * gives the bare value without the root's name, while Serialize wraps it in an object with one
 * member, the shape the deserializers insist on.
 */
#include "Korrin/Core/PropertyJson.h"

#include <cmath>
#include <cstdio>

namespace Korrin {
namespace Core {

namespace {

void WriteString(const std::string& text, std::string& out)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c; // UTF-8 passes unchanged
            }
        }
    }
    out += '"';
}

// `whole` affects containers only: when false they are written empty, as [] or {}, while plain
// values are written in full.
void WriteValue(const Property& node, bool whole, std::string& out)
{
    switch (node.GetType()) {
    case Property::TypeString:
        WriteString(node.GetString(), out);
        return;
    case Property::TypeInt64:
    case Property::TypeBool:
        out += node.GetString();
        return;
    case Property::TypeDouble: {
        const double value = node.GetDouble();
        if (!std::isfinite(value)) {
            out += "null"; // JSON has no infinities
            return;
        }
        char text[40];
        // Seventeen significant digits are enough for a double to read back as the same value. 2.0
        // prints as "2" and needs the suffix below; 1e20 prints as "1e+20" and does not.
        std::snprintf(text, sizeof text, "%.17g", value);
        out += text;
        if (std::string(text).find_first_of(".e") == std::string::npos)
            out += ".0"; // read back as a Double, not an Int64
        return;
    }
    case Property::TypeRatio: {
        const Ratio ratio = node.GetRatio();
        // The ratio 0/0 is written as the word "original". Ratios are quoted, so the JSON reader
        // gives them back as strings.
        WriteString(ratio.num == 0 && ratio.den == 0 ? "original" : node.GetString(), out);
        return;
    }
    case Property::TypeArray:
    case Property::TypeObject: {
        const bool array = node.GetType() == Property::TypeArray;
        out += array ? '[' : '{';
        for (std::size_t i = 0; whole && i < node.Count(); ++i) {
            if (i > 0)
                out += ',';
            if (!array) {
                WriteString(node[i].GetName(), out);
                out += ':';
            }
            WriteValue(node[i], whole, out);
        }
        out += array ? ']' : '}';
        return;
    }
    case Property::TypeNone:
        out += "null";
        return;
    }
}

} // namespace

std::string PropertyJson::Write(const Property& node, bool whole)
{
    std::string out;
    WriteValue(node, whole, out);
    return out;
}

void PropertySerializer::Serialize(const Property& tree, boost::intrusive_ptr<IDataOutput> out, bool whole)
{
    // The text is completed before the single Write, so nothing reaches the output if building it
    // throws.
    std::string text = "{";
    WriteString(tree.GetName(), text);
    text += ':';
    WriteValue(tree, whole, text);
    text += '}';
    out->Write(text.data(), text.size());
}

} // namespace Core
} // namespace Korrin
