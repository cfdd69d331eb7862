/*
 * Lets an object's archive code run against a formatter that discards its output, so the walk's
 * only effects are those of the serializer driving it.
 */
#pragma once

#include "serialize/IFormatter.h"

namespace Serialize {

// Swallows every token: the dry runs walk objects through their own archive code without writing anything.
class FormatterFake final : public IFormatter
{
public:
    // No body looks at its argument, so null pointers pass through harmlessly.
    void write(void const*) override { }
    void write(bool const&) override { }
    void write(int const&) override { }
    void write(unsigned int const&) override { }
    void write(long long const&) override { }
    void write(unsigned long long const&) override { }
    void write(double const&) override { }
    void write(std::string const&) override { }
    void write(Types::String const*) override { }
    void write(Types::Image const*) override { }
    void write(Name const&) override { }
    void write(BodyStart const&) override { }
    void write(BodyEnd const&) override { }
    // The Deserializer's dry run gets ids from its Predeclarator and Resolver, not from here.
    void write(ObjectRef const&) override { }
    void write(ArrayStart const&) override { }
    void write(ArrayEnd const&) override { }
    void write(ItemStart const&) override { }
    void write(ItemEnd const&) override { }
};

} // namespace Serialize
