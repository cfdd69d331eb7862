#pragma once

// A compact in-memory token stream for timing the archive engine alone: 16 bytes a token, names kept as the
// engine's own constant strings, texts in one shared buffer. The tests' token recorder keeps a std::string in every
// token (64 bytes each, some 57 MB for 10,000 clips); clearing, filling and replaying that was half the time of the
// larger graph, and none of it the engine's. The player checks every token's kind, name and item number, as the
// tests' player does.

#include "serialize/IFormatter.h"
#include "serialize/IParser.h"
#include "serialize/ObjectStorage.h"

#include "Types/String.h"

#include <QString>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace Bench {

struct TapeToken
{
    enum Kind : unsigned char {
        Bool,
        Int,
        UInt,
        Int64,
        UInt64,
        Double,
        Text,
        SharedString,
        NullString,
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
    TapeToken(Kind kind, unsigned long long number, unsigned length = 0)
        : kind(kind)
        , length(length)
        , number(number)
    { }
    TapeToken(Kind kind, double real)
        : kind(kind)
        , real(real)
    { }
    TapeToken(Kind kind, char const* name)
        : kind(kind)
        , name(name)
    { }

    Kind kind;
    unsigned length = 0; // of a text, in its buffer
    union {
        unsigned long long number; // integers, ids, counts, item numbers, a text's offset
        double real;
        char const* name; // field and archive names: constant strings of the archived classes
    };
};

// Records the tokens; `clear` keeps the memory, so a timed loop does not allocate it again.
class TokenTape final : public Serialize::IFormatter
{
public:
    void clear()
    {
        tokens.clear();
        texts.clear();
        strings.resize(0);
    }

    void write(void const*) override { throw std::logic_error("raw addresses are only logged"); }
    void write(bool const& v) override { number(TapeToken::Bool, v); }
    void write(int const& v) override { number(TapeToken::Int, static_cast<unsigned long long>(v)); }
    void write(unsigned int const& v) override { number(TapeToken::UInt, v); }
    void write(long long const& v) override { number(TapeToken::Int64, static_cast<unsigned long long>(v)); }
    void write(unsigned long long const& v) override { number(TapeToken::UInt64, v); }
    void write(double const& v) override { tokens.emplace_back(TapeToken::Double, v); }
    void write(std::string const& v) override
    {
        tokens.emplace_back(TapeToken::Text, static_cast<unsigned long long>(texts.size()), v.size());
        texts += v;
    }
    void write(Types::String const* v) override
    {
        if (!v) {
            number(TapeToken::NullString, 0);
            return;
        }
        tokens.emplace_back(TapeToken::SharedString, static_cast<unsigned long long>(strings.size()), v->size());
        strings += *v;
    }
    void write(Types::Image const*) override { number(TapeToken::Image, 0); }
    void write(Serialize::Name const& t) override { name(TapeToken::Name, t.name); }
    void write(Serialize::BodyStart const& t) override { name(TapeToken::BodyStart, t.typeName); }
    void write(Serialize::BodyEnd const&) override { number(TapeToken::BodyEnd, 0); }
    void write(Serialize::ObjectRef const& t) override { number(TapeToken::Ref, t.objectId.value()); }
    void write(Serialize::ArrayStart const& t) override
    {
        number(TapeToken::ArrayStart, static_cast<unsigned>(t.count));
    }
    void write(Serialize::ArrayEnd const&) override { number(TapeToken::ArrayEnd, 0); }
    void write(Serialize::ItemStart const& t) override { number(TapeToken::ItemStart, static_cast<unsigned>(t.index)); }
    void write(Serialize::ItemEnd const&) override { number(TapeToken::ItemEnd, 0); }

    std::vector<TapeToken> tokens;
    std::string texts; // the std::string values, one after another
    QString strings; // the shared strings, one after another

private:
    void number(TapeToken::Kind kind, unsigned long long value) { tokens.emplace_back(kind, value); }
    void name(TapeToken::Kind kind, char const* value) { tokens.emplace_back(kind, value); }
};

// Replays a tape (which must outlive it) strictly in order; anything out of place throws. Shared strings are made
// anew and given to the storage, as a reader of a real format does.
class TapePlayer final : public Serialize::IParser
{
public:
    TapePlayer(TokenTape const& tape, Serialize::ObjectStorage& storage)
        : m_tape(tape)
        , m_storage(storage)
    { }

    void read(bool& v) override { v = next(TapeToken::Bool).number != 0; }
    void read(int& v) override { v = static_cast<int>(next(TapeToken::Int).number); }
    void read(unsigned int& v) override { v = static_cast<unsigned>(next(TapeToken::UInt).number); }
    void read(long long& v) override { v = static_cast<long long>(next(TapeToken::Int64).number); }
    void read(unsigned long long& v) override { v = next(TapeToken::UInt64).number; }
    void read(double& v) override { v = next(TapeToken::Double).real; }
    void read(std::string& v) override
    {
        TapeToken const& token = next(TapeToken::Text);
        v.assign(m_tape.texts, token.number, token.length);
    }
    void read(Types::String const*& v) override
    {
        if (peek().kind == TapeToken::NullString) {
            next(TapeToken::NullString);
            v = nullptr;
            return;
        }
        TapeToken const& token = next(TapeToken::SharedString);
        v = new Types::String(QString(m_tape.strings.constData() + token.number, static_cast<int>(token.length)));
        m_storage.Obtain(v);
    }
    void read(Types::Image const*& v) override
    {
        next(TapeToken::Image);
        v = nullptr;
    }
    void read(Serialize::Name const& t) override { expectName(next(TapeToken::Name), t.name); }
    void read(Serialize::BodyStart const& t) override { expectName(next(TapeToken::BodyStart), t.typeName); }
    void read(Serialize::BodyEnd const&) override { next(TapeToken::BodyEnd); }
    void read(Serialize::ObjectRef& t) override { t.objectId = Serialize::ObjectId(next(TapeToken::Ref).number); }
    void read(Serialize::ArrayStart& t) override { t.count = static_cast<int>(next(TapeToken::ArrayStart).number); }
    void read(Serialize::ArrayEnd const&) override { next(TapeToken::ArrayEnd); }
    void read(Serialize::ItemStart const& t) override
    {
        if (next(TapeToken::ItemStart).number != static_cast<unsigned long long>(t.index))
            throw std::runtime_error("item out of place");
    }
    void read(Serialize::ItemEnd const&) override { next(TapeToken::ItemEnd); }

private:
    TapeToken const& peek() const
    {
        if (m_position == m_tape.tokens.size())
            throw std::runtime_error("the tape ends");
        return m_tape.tokens[m_position];
    }
    TapeToken const& next(TapeToken::Kind kind)
    {
        TapeToken const& token = peek();
        if (token.kind != kind)
            throw std::runtime_error("unexpected token");
        ++m_position;
        return token;
    }
    // The same constant string as a rule, but a name spelt alike elsewhere is the same name.
    static void expectName(TapeToken const& token, char const* name)
    {
        if (token.name != name && std::strcmp(token.name, name) != 0)
            throw std::runtime_error(std::string("unexpected name for ") + name);
    }

    TokenTape const& m_tape;
    std::size_t m_position = 0;
    Serialize::ObjectStorage& m_storage;
};

} // namespace Bench
