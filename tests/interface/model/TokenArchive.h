#pragma once

// A small writer and reader over a flat list of tokens, to look at the exact body a record writes and to read it back
// without the graph machinery: objects held by value are written in place, objects held by pointer as references to
// their id, resolved on reading through a table the test fills.

#include "serialize/ISerializable.h"

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace ModelTest {

struct Token
{
    enum Kind { Value, Name, BodyStart, BodyEnd, Ref, ArrayStart, ArrayEnd, ItemStart, ItemEnd } kind;
    std::string text {}; // the value's text, the field or archive name
    unsigned long long id = 0; // body start, reference
    long long number = 0; // array count, item index
    const void* shared = nullptr; // a shared string or picture pointer
};

class TokenFormatter : public Serialize::IFormatter
{
public:
    std::vector<Token> tokens;

    void write(void const*) override { throw std::logic_error("raw address in an archive"); }
    void write(bool const& v) override { value(std::string("b:") + (v ? "true" : "false")); }
    void write(int const& v) override { value("i:" + std::to_string(v)); }
    void write(unsigned int const& v) override { value("u:" + std::to_string(v)); }
    void write(long long const& v) override { value("l:" + std::to_string(v)); }
    void write(unsigned long long const& v) override { value("ul:" + std::to_string(v)); }
    void write(double const& v) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "d:%.17g", v);
        value(text);
    }
    void write(std::string const& v) override { value("s:" + v); }
    void write(Types::String const* v) override { shared("S:", v); }
    void write(Types::Image const* v) override { shared("I:", v); }
    void write(Serialize::Name const& t) override { tokens.push_back({ Token::Name, t.name }); }
    void write(Serialize::BodyStart const& t) override
    {
        tokens.push_back({ Token::BodyStart, t.typeName, t.objectId->value() });
    }
    void write(Serialize::BodyEnd const&) override { tokens.push_back({ Token::BodyEnd }); }
    void write(Serialize::ObjectRef const& t) override { tokens.push_back({ Token::Ref, {}, t.objectId.value() }); }
    void write(Serialize::ArrayStart const& t) override { tokens.push_back({ Token::ArrayStart, {}, 0, t.count }); }
    void write(Serialize::ArrayEnd const&) override { tokens.push_back({ Token::ArrayEnd }); }
    void write(Serialize::ItemStart const& t) override { tokens.push_back({ Token::ItemStart, {}, 0, t.index }); }
    void write(Serialize::ItemEnd const&) override { tokens.push_back({ Token::ItemEnd }); }

    // The stream as text without ids: "Name{ field=i:1 ref=#  list=[2 (1 Data=... ) ] }". References show "#" or
    // "null"; shared strings and pictures "S:ptr" or "S:null".
    std::string text() const
    {
        std::string out;
        for (const Token& t : tokens) {
            if (!out.empty() && out.back() != '=')
                out += ' ';
            switch (t.kind) {
            case Token::Value:
                out += t.text;
                break;
            case Token::Name:
                out += t.text + "=";
                break;
            case Token::BodyStart:
                out += t.text + "{";
                break;
            case Token::BodyEnd:
                out += "}";
                break;
            case Token::Ref:
                out += t.id ? "#" : "null";
                break;
            case Token::ArrayStart:
                out += "[" + std::to_string(t.number);
                break;
            case Token::ArrayEnd:
                out += "]";
                break;
            case Token::ItemStart:
                out += "(" + std::to_string(t.number);
                break;
            case Token::ItemEnd:
                out += ")";
                break;
            }
        }
        return out;
    }

    // The ids of the bodies in the order they start.
    std::vector<unsigned long long> bodyIds() const
    {
        std::vector<unsigned long long> ids;
        for (const Token& t : tokens) {
            if (t.kind == Token::BodyStart)
                ids.push_back(t.id);
        }
        return ids;
    }

private:
    void value(std::string text) { tokens.push_back({ Token::Value, std::move(text) }); }
    void shared(const char* prefix, const void* p)
    {
        tokens.push_back({ Token::Value, std::string(prefix) + (p ? "ptr" : "null"), 0, 0, p });
    }
};

// Writes a record's body in place and each pointer as a reference to the object's id.
class TokenWriter : public Serialize::ISerializer
{
public:
    TokenFormatter tokens;

    TokenWriter& operator&(Serialize::ISerializable const& object) override
    {
        object.Serialize(*this);
        return *this;
    }
    TokenWriter& operator&(Serialize::ISerializable const* object) override
    {
        tokens.write(Serialize::ObjectRef { object ? object->GetObjectId() : Serialize::ObjectId() });
        if (object)
            written[object->GetObjectId().value()] = object;
        return *this;
    }
    Serialize::IFormatter& formatter() const override { return const_cast<TokenFormatter&>(tokens); }

    std::map<unsigned long long, Serialize::ISerializable const*> written; // every object referred to, by id
};

// The same walk for the text log.
class TokenLogger : public Serialize::ILogger
{
public:
    TokenFormatter tokens;

    TokenLogger& operator&(Serialize::ISerializable const& object) override
    {
        object.Logging(*this);
        return *this;
    }
    TokenLogger& operator&(Serialize::ISerializable const* object) override
    {
        tokens.write(Serialize::ObjectRef { object ? object->GetObjectId() : Serialize::ObjectId() });
        return *this;
    }
    Serialize::IFormatter& formatter() const override { return const_cast<TokenFormatter&>(tokens); }
};

// Replays a token list into records. Every token must be the one the record asks for; references resolve through
// `objects`, which the test fills (by default with what the writer referred to).
class TokenReader : public Serialize::IDeserializer, public Serialize::IParser
{
public:
    TokenReader(std::vector<Token> tokens, std::map<unsigned long long, Serialize::ISerializable*> objects = {})
        : m_tokens(std::move(tokens))
        , objects(std::move(objects))
    { }

    bool atEnd() const { return m_next == m_tokens.size(); }

    TokenReader& operator&(Serialize::ISerializable& object) override
    {
        object.Deserialize(*this);
        return *this;
    }
    TokenReader& operator&(Serialize::ISerializable*& object) override
    {
        const Token& t = take(Token::Ref);
        object = t.id ? objects.at(t.id) : nullptr;
        return *this;
    }
    TokenReader& operator&(Serialize::ISerializable const*& object) override
    {
        Serialize::ISerializable* read = nullptr;
        (*this) & read;
        object = read;
        return *this;
    }
    Serialize::IParser& parser() const override { return const_cast<TokenReader&>(*this); }

    void read(bool& v) override { v = value("b:") == "true"; }
    void read(int& v) override { v = std::stoi(value("i:")); }
    void read(unsigned int& v) override { v = static_cast<unsigned int>(std::stoul(value("u:"))); }
    void read(long long& v) override { v = std::stoll(value("l:")); }
    void read(unsigned long long& v) override { v = std::stoull(value("ul:")); }
    void read(double& v) override { v = std::stod(value("d:")); }
    void read(std::string& v) override { v = value("s:"); }
    void read(Types::String const*& v) override { v = static_cast<Types::String const*>(shared("S:")); }
    void read(Types::Image const*& v) override { v = static_cast<Types::Image const*>(shared("I:")); }
    void read(Serialize::Name const& t) override { expectText(take(Token::Name), t.name); }
    void read(Serialize::BodyStart const& t) override { expectText(take(Token::BodyStart), t.typeName); }
    void read(Serialize::BodyEnd const&) override { take(Token::BodyEnd); }
    void read(Serialize::ObjectRef& t) override { t.objectId = Serialize::ObjectId(take(Token::Ref).id); }
    void read(Serialize::ArrayStart& t) override { t.count = static_cast<int>(take(Token::ArrayStart).number); }
    void read(Serialize::ArrayEnd const&) override { take(Token::ArrayEnd); }
    void read(Serialize::ItemStart const& t) override
    {
        if (take(Token::ItemStart).number != t.index)
            throw std::runtime_error("item out of order");
    }
    void read(Serialize::ItemEnd const&) override { take(Token::ItemEnd); }

private:
    const Token& take(Token::Kind kind)
    {
        if (atEnd() || m_tokens[m_next].kind != kind)
            throw std::runtime_error("unexpected token at " + std::to_string(m_next));
        return m_tokens[m_next++];
    }
    std::string value(const std::string& prefix)
    {
        const std::string& text = take(Token::Value).text;
        if (text.compare(0, prefix.size(), prefix) != 0)
            throw std::runtime_error("expected a value " + prefix + " got " + text);
        return text.substr(prefix.size());
    }
    const void* shared(const std::string& prefix)
    {
        value(prefix);
        return m_tokens[m_next - 1].shared;
    }
    static void expectText(const Token& t, const std::string& expected)
    {
        if (t.text != expected)
            throw std::runtime_error("expected " + expected + " got " + t.text);
    }

    std::vector<Token> m_tokens;
    size_t m_next = 0;

public:
    std::map<unsigned long long, Serialize::ISerializable*> objects;
};

// The body of a record written in place.
inline TokenFormatter writeBody(const Serialize::ISerializable& record)
{
    TokenWriter writer;
    (writer) & record;
    return writer.tokens;
}

inline TokenFormatter logBody(const Serialize::ISerializable& record)
{
    TokenLogger logger;
    (logger) & record;
    return logger.tokens;
}

} // namespace ModelTest
