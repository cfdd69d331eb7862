#pragma once

#include "serialize/Tokens.h"

#include <string>

namespace Types {
class String;
class Image;
} // namespace Types

namespace Serialize {

// Supplies the tokens a reading archive asks for. A value that cannot be found leaves its target as it was.
class IParser
{
public:
    virtual ~IParser();

    virtual void read(bool& value) = 0;
    virtual void read(int& value) = 0;
    virtual void read(unsigned int& value) = 0;
    virtual void read(long long& value) = 0;
    virtual void read(unsigned long long& value) = 0;
    virtual void read(double& value) = 0;
    virtual void read(std::string& value) = 0;
    // The parser creates the string or picture and hands it to its object storage.
    virtual void read(Types::String const*& value) = 0;
    virtual void read(Types::Image const*& value) = 0;
    virtual void read(Name const& token) = 0;
    virtual void read(BodyStart const& token) = 0;
    virtual void read(BodyEnd const& token) = 0;
    virtual void read(ObjectRef& token) = 0;
    virtual void read(ArrayStart& token) = 0; // fills in the count
    virtual void read(ArrayEnd const& token) = 0;
    virtual void read(ItemStart const& token) = 0;
    virtual void read(ItemEnd const& token) = 0;
};

} // namespace Serialize
