// A property tree node: a name, a typed value and ordered children. A value type; concurrent reads of an unchanged
// tree are safe, mutation is not.
#pragma once

#include "Korrin/Core/PropertyException.h"
#include "Korrin/Core/Ratio.h"

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

namespace Korrin {
namespace Core {

class Property
{
public:
    enum Type { TypeNone, TypeString, TypeInt64, TypeBool, TypeDouble, TypeRatio, TypeObject, TypeArray };

    explicit Property(const std::string& name = "");
    Property(const std::string& name, const std::string& value);

    const std::string& GetName() const { return m_name; }
    Type GetType() const;
    bool IsString() const { return GetType() == TypeString; }

    // Children by name. The const lookup of a missing child gives a shared empty node; the mutable one creates it.
    const Property& operator[](const std::string& name) const;
    Property& operator[](const std::string& name);
    bool ChildExists(const std::string& name) const;
    template <class T> void SetChildT(const std::string& name, const T& value) { (*this)[name].Assign(value); }

    // Children by position.
    void SetArrayType();
    void Add(const Property& child);
    std::size_t Count() const { return m_children.size(); }
    const Property& operator[](std::size_t index) const;
    Property& operator[](std::size_t index);

    // Values. GetString of a node without a value is ""; the other getters throw PropertyException.
    std::string GetString() const;
    long long GetInt64() const;
    bool GetBool() const;
    double GetDouble() const;
    Ratio GetRatio() const; // a ratio node, a string "n/d", or "original" for {0, 0}

    Property& operator=(const std::string& value);

    // Typed assignment of this node's value (children stay).
    void Assign(const std::string& value);
    void Assign(const char* value);
    void Assign(bool value);
    void Assign(int value);
    void Assign(unsigned value);
    void Assign(long value);
    void Assign(unsigned long value);
    void Assign(long long value);
    void Assign(double value);
    void Assign(const Ratio& value);

    bool operator==(const Property& other) const;
    bool operator!=(const Property& other) const { return !(*this == other); }

private:
    typedef std::variant<std::monostate, std::string, long long, bool, double, Ratio> Value;

    [[noreturn]] void ThrowBadType(const char* wanted) const;

    std::string m_name;
    Value m_value;
    bool m_array = false;
    std::vector<Property> m_children;
};

} // namespace Core
} // namespace Korrin
