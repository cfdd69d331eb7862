#pragma once

#include "serialize/Tokens.h"

#include <memory>
#include <string>

namespace Types {
class String;
class Image;
} // namespace Types

namespace Serialize {

class Predeclarator;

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

    // Offered the predeclaration list of a root in place of its tokens: a formatter that takes the list (and returns
    // true) hands them on itself later, as Serializer::WriteList writes them. The others leave them to the writer.
    virtual bool keep(std::unique_ptr<Predeclarator>& list);
};

} // namespace Serialize
