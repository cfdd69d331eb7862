/*
 * Stores a tree of named nodes and converts their values on reading. Each node holds at most one
 * typed value beside its children, and the Assign overloads replace that value alone. The getters
 * start from GetType(), accept the conversions listed in their cases, and end in ThrowBadType for
 * the rest; GetString gives an empty string instead. Lookups by name scan the children in order.
 */
#include "Korrin/Core/Property.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace Korrin {
namespace Core {

namespace {

// Whole-text integer parse; false on anything else (blanks, trailing characters, overflow).
bool ParseInt64(const std::string& text, long long& out)
{
    if (text.empty())
        return false;
    // strtoll reports overflow through errno but never resets it, so an old error would otherwise
    // fail a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // strtoll skips a leading space by itself, so that is tested separately. For "12px" the end
    // pointer stops at the "p" and the text is refused.
    if (errno != 0 || end != text.c_str() + text.size() || text[0] == ' ')
        return false;
    out = value;
    return true;
}

bool ParseDouble(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // A value out of range, such as "1e999", sets errno and is refused as well.
    if (errno != 0 || end != text.c_str() + text.size() || text[0] == ' ')
        return false;
    out = value;
    return true;
}

// One constant node serves every failed const lookup, so chained lookups through missing children
// work and the returned reference stays valid.
const Property& EmptyNode()
{
    static const Property empty;
    return empty;
}

} // namespace

Property::Property(const std::string& name)
    : m_name(name)
{ }

Property::Property(const std::string& name, const std::string& value)
    : m_name(name)
    , m_value(value)
{ }

Property::Type Property::GetType() const
{
    // The numbers are positions in the Value variant, so reordering its alternatives means
    // changing these cases. A value hides the children: a node with both reports the value's type.
    switch (m_value.index()) {
    case 1:
        return TypeString;
    case 2:
        return TypeInt64;
    case 3:
        return TypeBool;
    case 4:
        return TypeDouble;
    case 5:
        return TypeRatio;
    default:
        break;
    }
    // The flag keeps an empty array recognisable, while an object without children cannot be told
    // from a node without a value.
    if (m_array)
        return TypeArray;
    return m_children.empty() ? TypeNone : TypeObject;
}

const Property& Property::operator[](const std::string& name) const
{
    // The first match wins. Add() does not check names, so a later child of the same name is
    // reachable by position only.
    for (const Property& child : m_children)
        if (child.m_name == name)
            return child;
    return EmptyNode();
}

Property& Property::operator[](const std::string& name)
{
    for (Property& child : m_children)
        if (child.m_name == name)
            return child;
    // Appending may move the existing children in memory, so references to them taken earlier must
    // not be used afterwards.
    m_children.emplace_back(name);
    return m_children.back();
}

bool Property::ChildExists(const std::string& name) const
{
    for (const Property& child : m_children)
        if (child.m_name == name)
            return true;
    return false;
}

void Property::SetArrayType()
{
    m_array = true;
}

void Property::Add(const Property& child)
{
    m_children.push_back(child);
}

const Property& Property::operator[](std::size_t index) const
{
    // An index past the end throws std::out_of_range, not PropertyException.
    return m_children.at(index);
}

Property& Property::operator[](std::size_t index)
{
    return m_children.at(index);
}

std::string Property::GetString() const
{
    switch (GetType()) {
    case TypeString:
        return std::get<std::string>(m_value);
    case TypeInt64:
        return std::to_string(std::get<long long>(m_value));
    case TypeBool:
        return std::get<bool>(m_value) ? "true" : "false";
    case TypeDouble: {
        std::ostringstream text;
        // 17 significant digits are enough to read the same double back; the price is that 0.1 is
        // written as 0.10000000000000001.
        text.precision(std::numeric_limits<double>::max_digits10);
        text << std::get<double>(m_value);
        return text.str();
    }
    case TypeRatio: {
        const Ratio& ratio = std::get<Ratio>(m_value);
        // Written as stored, without reducing: 1920 and 1080 give "1920/1080", and an empty ratio
        // gives "0/0".
        return std::to_string(ratio.num) + "/" + std::to_string(ratio.den);
    }
    default:
        return std::string();
    }
}

long long Property::GetInt64() const
{
    switch (GetType()) {
    case TypeInt64:
        return std::get<long long>(m_value);
    case TypeBool:
        return std::get<bool>(m_value) ? 1 : 0;
    case TypeDouble: {
        const double value = std::get<double>(m_value);
        // The limits lie just inside the 64-bit range, since converting a double beyond it is
        // undefined. The negated test also catches NaN, for which every comparison is false.
        if (!(value >= -9.2e18 && value <= 9.2e18))
            ThrowBadType("an integer");
        // The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<long long>(value);
    }
    case TypeString: {
        long long value = 0;
        if (ParseInt64(std::get<std::string>(m_value), value))
            return value;
        break;
    }
    default:
        break;
    }
    // Failed cases break out to this call. It is declared noreturn, so no return value has to
    // follow.
    ThrowBadType("an integer");
}

bool Property::GetBool() const
{
    switch (GetType()) {
    case TypeBool:
        return std::get<bool>(m_value);
    case TypeInt64: {
        const long long value = std::get<long long>(m_value);
        // Other integers are refused rather than taken as true: 2 throws.
        if (value == 0 || value == 1)
            return value == 1;
        break;
    }
    case TypeString: {
        const std::string& text = std::get<std::string>(m_value);
        if (text == "true" || text == "1")
            return true;
        if (text == "false" || text == "0")
            return false;
        break;
    }
    default:
        break;
    }
    ThrowBadType("a boolean");
}

double Property::GetDouble() const
{
    // Unlike GetInt64, this does not accept a boolean. Integers beyond 2^53 may be rounded to the
    // nearest double.
    switch (GetType()) {
    case TypeDouble:
        return std::get<double>(m_value);
    case TypeInt64:
        return static_cast<double>(std::get<long long>(m_value));
    case TypeString: {
        double value = 0;
        if (ParseDouble(std::get<std::string>(m_value), value))
            return value;
        break;
    }
    default:
        break;
    }
    ThrowBadType("a number");
}

Ratio Property::GetRatio() const
{
    if (GetType() == TypeRatio)
        return std::get<Ratio>(m_value);
    if (GetType() == TypeString) {
        const std::string& text = std::get<std::string>(m_value);
        if (text == "original")
            return Ratio();
        // "16/9" splits at position 2 into 16 and 9. "16/" fails on its empty second part, and
        // "1/2/3" fails because "2/3" is not a whole integer.
        const std::size_t slash = text.find('/');
        Ratio ratio;
        if (slash != std::string::npos && ParseInt64(text.substr(0, slash), ratio.num)
            && ParseInt64(text.substr(slash + 1), ratio.den))
            return ratio;
    }
    ThrowBadType("a ratio");
}

Property& Property::operator=(const std::string& value)
{
    // The name and the children stay; this is not the same as assigning a whole Property.
    Assign(value);
    return *this;
}

void Property::Assign(const std::string& value)
{
    m_value = value;
}
void Property::Assign(const char* value)
{
    // Without this overload a string literal would convert to bool. Null becomes an empty string,
    // so the node still counts as a string.
    m_value = std::string(value ? value : "");
}
void Property::Assign(bool value)
{
    m_value = value;
}
void Property::Assign(int value)
{
    m_value = static_cast<long long>(value);
}
void Property::Assign(unsigned value)
{
    m_value = static_cast<long long>(value);
}
void Property::Assign(long value)
{
    m_value = static_cast<long long>(value);
}

void Property::Assign(unsigned long value)
{
    // Where long has 64 bits, the upper half of the unsigned range would turn negative in the
    // cast, so it throws and the old value stays.
    if (value > static_cast<unsigned long>(std::numeric_limits<long long>::max()))
        throw std::out_of_range("Property: value does not fit a signed 64-bit integer");
    m_value = static_cast<long long>(value);
}

void Property::Assign(long long value)
{
    m_value = value;
}
void Property::Assign(double value)
{
    m_value = value;
}
void Property::Assign(const Ratio& value)
{
    m_value = value;
}

bool Property::operator==(const Property& other) const
{
    // Order counts for children, and so does the type of a value: the integer 1 and the double 1.0
    // differ.
    return m_name == other.m_name && m_value == other.m_value && m_array == other.m_array
        && m_children == other.m_children;
}

void Property::ThrowBadType(const char* wanted) const
{
    throw PropertyException("Property \"" + m_name + "\" does not hold " + wanted);
}

} // namespace Core
} // namespace Korrin
