#pragma once

#include "serialize/Tokens.h"

#include <string>

namespace Types {
class String;
class Image;
} // namespace Types

namespace Serialize {

// Receives the token stream of a writing archive and turns it into one concrete form (XML, a log line, nothing).
class IFormatter
{
public:
    virtual ~IFormatter();

    virtual void write(void const* address) = 0; // raw addresses: only the text logger prints them
    virtual void write(bool const& value) = 0;
    virtual void write(int const& value) = 0;
    virtual void write(unsigned int const& value) = 0;
    virtual void write(long long const& value) = 0;
    virtual void write(unsigned long long const& value) = 0;
    virtual void write(double const& value) = 0;
    virtual void write(std::string const& value) = 0;
    virtual void write(Types::String const* value) = 0;
    virtual void write(Types::Image const* value) = 0;
    virtual void write(Name const& token) = 0;
    virtual void write(BodyStart const& token) = 0;
    virtual void write(BodyEnd const& token) = 0;
    virtual void write(ObjectRef const& token) = 0;
    virtual void write(ArrayStart const& token) = 0;
    virtual void write(ArrayEnd const& token) = 0;
    virtual void write(ItemStart const& token) = 0;
    virtual void write(ItemEnd const& token) = 0;
};

} // namespace Serialize
