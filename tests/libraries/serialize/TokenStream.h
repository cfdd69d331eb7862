#pragma once

// An in-memory token stream for exercising the graph writer and reader without a concrete format: a formatter that
// records every token, and a parser that replays them strictly in order and throws on anything else.

#include "serialize/IFormatter.h"
#include "serialize/IParser.h"
#include "serialize/ObjectStorage.h"

#include "Types/String.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace SerializeTest {

struct Token
{
    enum Kind {
        Bool,
        Int,
        UInt,
        Int64,
        UInt64,
        Double,
        Text,
        SharedString,
        Image,
        Name,
        BodyStart,
        BodyEnd,
        Ref,
        ArrayStart,
        ArrayEnd,
        ItemStart,
        ItemEnd
    };
    Token(Kind kind, std::string text = {}, unsigned long long number = 0, double real = 0, bool isNull = false)
        : kind(kind)
        , text(std::move(text))
        , number(number)
        , real(real)
        , isNull(isNull)
    { }

    Kind kind;
    std::string text; // names, archive names, texts
    unsigned long long number {}; // integers, ids, counts, indexes
    double real {};
    bool isNull = false; // shared strings

    std::string str() const;
};

class TokenRecorder final : public Serialize::IFormatter
{
public:
    std::vector<Token> tokens;

    void write(void const*) override { throw std::logic_error("raw address"); }
    void write(bool const& v) override { push(Token::Bool, v); }
    void write(int const& v) override { push(Token::Int, static_cast<unsigned long long>(v)); }
    void write(unsigned int const& v) override { push(Token::UInt, v); }
    void write(long long const& v) override { push(Token::Int64, static_cast<unsigned long long>(v)); }
    void write(unsigned long long const& v) override { push(Token::UInt64, v); }
    void write(double const& v) override { tokens.push_back({ Token::Double, {}, 0, v }); }
    void write(std::string const& v) override { tokens.push_back({ Token::Text, v }); }
    void write(Types::String const* v) override
    {
        tokens.push_back({ Token::SharedString, v ? v->toStdString() : std::string(), 0, 0, v == nullptr });
    }
    void write(Types::Image const*) override { tokens.push_back({ Token::Image }); }
    void write(Serialize::Name const& t) override { tokens.push_back({ Token::Name, t.name }); }
    void write(Serialize::BodyStart const& t) override
    {
        tokens.push_back({ Token::BodyStart, t.typeName, t.objectId->value() });
    }
    void write(Serialize::BodyEnd const&) override { tokens.push_back({ Token::BodyEnd }); }
    void write(Serialize::ObjectRef const& t) override { push(Token::Ref, t.objectId.value()); }
    void write(Serialize::ArrayStart const& t) override { push(Token::ArrayStart, static_cast<unsigned>(t.count)); }
    void write(Serialize::ArrayEnd const&) override { tokens.push_back({ Token::ArrayEnd }); }
    void write(Serialize::ItemStart const& t) override { push(Token::ItemStart, static_cast<unsigned>(t.index)); }
    void write(Serialize::ItemEnd const&) override { tokens.push_back({ Token::ItemEnd }); }

    // The whole stream as text, one token after another separated by blanks.
    std::string str() const;

private:
    void push(Token::Kind kind, unsigned long long number) { tokens.push_back({ kind, {}, number }); }
};

// Replays tokens (which must outlive it) strictly in order. Any token of another kind, another name, or past the end
// throws, which is how a hostile or truncated stream shows itself to the graph reader.
class TokenPlayer final : public Serialize::IParser
{
public:
    TokenPlayer(std::vector<Token> const& tokens, Serialize::ObjectStorage& storage)
        : m_tokens(tokens)
        , m_storage(storage)
    { }

    void read(bool& v) override { v = next(Token::Bool).number != 0; }
    void read(int& v) override { v = static_cast<int>(next(Token::Int).number); }
    void read(unsigned int& v) override { v = static_cast<unsigned>(next(Token::UInt).number); }
    void read(long long& v) override { v = static_cast<long long>(next(Token::Int64).number); }
    void read(unsigned long long& v) override { v = next(Token::UInt64).number; }
    void read(double& v) override { v = next(Token::Double).real; }
    void read(std::string& v) override { v = next(Token::Text).text; }
    void read(Types::String const*& v) override
    {
        Token const& t = next(Token::SharedString);
        v = t.isNull ? nullptr : new Types::String(QString::fromStdString(t.text));
        m_storage.Obtain(v);
    }
    void read(Types::Image const*& v) override
    {
        next(Token::Image);
        v = nullptr;
    }
    void read(Serialize::Name const& t) override { expectText(next(Token::Name), t.name); }
    void read(Serialize::BodyStart const& t) override { expectText(next(Token::BodyStart), t.typeName); }
    void read(Serialize::BodyEnd const&) override { next(Token::BodyEnd); }
    void read(Serialize::ObjectRef& t) override { t.objectId = Serialize::ObjectId(next(Token::Ref).number); }
    void read(Serialize::ArrayStart& t) override { t.count = static_cast<int>(next(Token::ArrayStart).number); }
    void read(Serialize::ArrayEnd const&) override { next(Token::ArrayEnd); }
    void read(Serialize::ItemStart const& t) override
    {
        if (next(Token::ItemStart).number != static_cast<unsigned long long>(t.index))
            throw std::runtime_error("item out of place");
    }
    void read(Serialize::ItemEnd const&) override { next(Token::ItemEnd); }

    bool atEnd() const { return m_position == m_tokens.size(); }

private:
    Token const& next(Token::Kind kind)
    {
        if (m_position == m_tokens.size())
            throw std::runtime_error("stream ends");
        Token const& token = m_tokens[m_position++];
        if (token.kind != kind)
            throw std::runtime_error("unexpected token " + token.str());
        return token;
    }
    static void expectText(Token const& token, char const* text)
    {
        if (token.text != text)
            throw std::runtime_error("unexpected name " + token.text + " for " + text);
    }

    std::vector<Token> const& m_tokens;
    std::size_t m_position = 0;
    Serialize::ObjectStorage& m_storage;
};

} // namespace SerializeTest

#include "serialize/ISerializable.h"

#include <map>
#include <memory>

namespace SerializeTest {

// The tokens of one archive root written by the graph writer.
std::vector<Token> writeRoot(Serialize::ISerializable const* root);

// The stream as text, with the ids of the engine's own transient records shown as "?" (they change every run).
std::string streamText(std::vector<Token> const& tokens);

// Replaces every "$name" in the pattern by the decimal id given for that name.
std::string withIds(std::string pattern, std::map<std::string, Serialize::ObjectId> const& ids);

} // namespace SerializeTest
