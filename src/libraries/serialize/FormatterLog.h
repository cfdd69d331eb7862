#pragma once

#include "serialize/IFormatter.h"
#include "serialize/Serializer.h"

#include <ostream>
#include <string>

namespace Serialize {

// Writes tokens as one line of text for the log: bodies in braces, references as short hashes of ids.
class FormatterLog final : public IFormatter
{
public:
    explicit FormatterLog(std::ostream* stream = nullptr)
        : m_stream(stream)
    { }
    void setStream(std::ostream& stream) { m_stream = &stream; }

    // Four letters A-P that stand for the value, the same in every run; "NULL" for 0.
    static std::string hash(unsigned long long value);

    void write(void const* address) override;
    void write(bool const& value) override;
    void write(int const& value) override;
    void write(unsigned int const& value) override;
    void write(long long const& value) override;
    void write(unsigned long long const& value) override;
    void write(double const& value) override;
    void write(std::string const& value) override;
    void write(Types::String const* value) override;
    void write(Types::Image const* value) override;
    void write(Name const& token) override;
    void write(BodyStart const& token) override;
    void write(BodyEnd const& token) override;
    void write(ObjectRef const& token) override;
    void write(ArrayStart const& token) override;
    void write(ArrayEnd const& token) override;
    void write(ItemStart const& token) override;
    void write(ItemEnd const& token) override;

private:
    std::ostream* m_stream;
};

// The process-wide logger, now writing to the stream. Callers other than ILogger's dumps must hold no other dump.
Serializer<ILogger>& GetLogger(std::ostream& stream);

} // namespace Serialize
