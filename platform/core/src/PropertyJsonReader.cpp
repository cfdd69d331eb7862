/*
 * Turns JSON text into a Property tree by recursive descent, and builds the stream deserializers
 * on top of that. Value picks a reader by the next character; Object and Array hand each child to
 * Member, which goes back into Value one level deeper. All of them share the cursor m_at, which
 * only moves forward, so each reader must leave it just past what it took. Faults travel as
 * PropertyException, and Member and Document use that unwinding to assemble the partial tree that
 * DeserializePrefix asks for.
 */
#include "Korrin/Core/PropertyJson.h"

#include <cerrno>
#include <cstdlib>

namespace Korrin {
namespace Core {

namespace {

constexpr int kMaxDepth = 256; // text from files: nesting is bounded

// Good for one document: the cursor is never reset, and the text is held by reference, so the
// string must outlive the parser.
class Parser
{
public:
    explicit Parser(const std::string& text)
        : m_text(text)
    { }

    // With `partial`, text that breaks off or goes wrong still leaves there every value completed before the fault
    // (and the containers it stood in); the exception follows all the same.
    Property Document(const std::string& name, Property* partial = nullptr)
    {
        m_keepPartial = partial != nullptr;
        Property node(name);
        try {
            Value(node, 0);
        } catch (const PropertyException&) {
            // By now every Member on the way out has added its unfinished child, so node holds the
            // tree as far as it came.
            if (partial)
                *partial = node;
            throw;
        }
        SkipBlanks();
        if (m_at != m_text.size())
            Fail("text after the value");
        return node;
    }

private:
    // The offset is where the cursor stands, which is one past the offending character where
    // String or Hex4 had already taken it.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw PropertyException("Bad JSON at offset " + std::to_string(m_at) + ": " + what);
    }

    void SkipBlanks()
    {
        while (m_at < m_text.size()
            && (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }

    // Skips blanks but does not take the character. It throws at the end of the text, so after it
    // returns m_text[m_at] is a valid access.
    char Peek()
    {
        SkipBlanks();
        if (m_at >= m_text.size())
            Fail("unexpected end");
        return m_text[m_at];
    }

    void Expect(char c)
    {
        if (Peek() != c)
            Fail(std::string("expected '") + c + "'");
        ++m_at;
    }

    // Moves the cursor only on a full match, so Value can try one word after another from the same
    // place. Text that ends early, such as "tru", just does not match.
    bool Literal(const char* word)
    {
        const std::string text(word);
        if (m_text.compare(m_at, text.size(), text) != 0)
            return false;
        m_at += text.size();
        return true;
    }

    void Value(Property& node, int depth)
    {
        // The document's own value is at depth 0 and each container adds one: depth 256 is still
        // read, 257 throws, which bounds the recursion.
        if (depth > kMaxDepth)
            Fail("nested too deep");
        const char c = Peek();
        if (c == '{')
            Object(node, depth);
        else if (c == '[')
            Array(node, depth);
        else if (c == '"')
            node.Assign(String());
        else if (Literal("true"))
            node.Assign(true);
        else if (Literal("false"))
            node.Assign(false);
        else if (Literal("null"))
            return;
        else
            Number(node);
    }

    // An empty object returns without touching node, as null does in Value. A comma must be
    // followed by another name, so {"a":1,} is refused.
    void Object(Property& node, int depth)
    {
        Expect('{');
        if (Peek() == '}') {
            ++m_at;
            return;
        }
        for (;;) {
            if (Peek() != '"')
                Fail("expected a member name");
            Property child(String());
            Expect(':');
            Member(node, child, depth);
            if (Peek() == '}') {
                ++m_at;
                return;
            }
            Expect(',');
        }
    }

    void Array(Property& node, int depth)
    {
        Expect('[');
        // Set before the first element is read, so that an empty array, or one that breaks off,
        // still has the array type.
        node.SetArrayType();
        if (Peek() == ']') {
            ++m_at;
            return;
        }
        for (;;) {
            Property child;
            Member(node, child, depth);
            if (Peek() == ']') {
                ++m_at;
                return;
            }
            Expect(',');
        }
    }

    // Reads `child` and appends it to `node`; a child that breaks off is appended as far as it came when the
    // partial tree is kept.
    void Member(Property& node, Property& child, int depth)
    {
        try {
            Value(child, depth + 1);
        } catch (const PropertyException&) {
            // With {"a":{"b":1,"c": the end is met while reading c: c is added to a without a
            // value, then the outer Member adds a to the root, each call rethrowing to the next.
            if (m_keepPartial)
                node.Add(child);
            throw;
        }
        node.Add(child);
    }

    unsigned Hex4()
    {
        if (m_at + 4 > m_text.size())
            Fail("short \\u escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_text[m_at++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<unsigned>(c - 'A' + 10);
            else
                Fail("bad \\u escape");
        }
        return value;
    }

    // Splits a code point into one to four bytes, six bits in each continuation byte: 0xE9 gives
    // 0xC0 | 3 and 0x80 | 0x29, that is C3 A9. The caller has already ruled out surrogates.
    static void AppendUtf8(unsigned code, std::string& out)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    std::string String()
    {
        // Blanks are skipped only before the opening quote; from here on the text is read raw, so
        // blanks inside the string are kept.
        Expect('"');
        std::string out;
        for (;;) {
            if (m_at >= m_text.size())
                Fail("unterminated string");
            const char c = m_text[m_at++];
            if (c == '"')
                return out;
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                Fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size())
                Fail("unterminated escape");
            const char escaped = m_text[m_at++];
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                out += escaped;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned code = Hex4();
                if (code >= 0xD800 && code < 0xDC00 && m_text.compare(m_at, 2, "\\u") == 0) {
                    m_at += 2;
                    const unsigned low = Hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        Fail("bad surrogate pair");
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                    // 0x1F600.
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xD800 && code < 0xE000) {
                    Fail("lone surrogate");
                }
                AppendUtf8(code, out);
                break;
            }
            default:
                Fail("unknown escape");
            }
        }
    }

    void Number(Property& node)
    {
        const std::size_t start = m_at;
        bool integer = true;
        if (m_at < m_text.size() && m_text[m_at] == '-')
            ++m_at;
        const std::size_t digits = m_at;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9')
            ++m_at;
        // Value sends here whatever matched nothing else, so this is also the error for a stray
        // letter or a missing value, not just for a lone minus sign.
        if (m_at == digits)
            Fail("expected a value");
        if (m_at < m_text.size() && m_text[m_at] == '.') {
            integer = false;
            ++m_at;
            while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9')
                ++m_at;
        }
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            integer = false;
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-'))
                ++m_at;
            while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9')
                ++m_at;
        }
        const std::string text = m_text.substr(start, m_at - start);
        // strtoll and strtod set errno on a range error but do not clear it on success, so an old
        // value would look like a failure.
        errno = 0;
        if (integer) {
            const long long value = std::strtoll(text.c_str(), nullptr, 10);
            // 9223372036854775807 still fits and stays an integer; one more sets errno and goes on
            // to strtod below.
            if (errno == 0) {
                node.Assign(value);
                return;
            }
            errno = 0; // too large for 64 bits: kept as a Double
        }
        const double value = std::strtod(text.c_str(), nullptr);
        if (errno != 0)
            Fail("number out of range");
        node.Assign(value);
    }

    const std::string& m_text;
    std::size_t m_at = 0;
    bool m_keepPartial = false;
};

} // namespace

Property PropertyJson::Read(const std::string& text, const std::string& name)
{
    return Parser(text).Document(name);
}

namespace {

// Reads until the source returns a count of zero, so the whole remaining input is held in memory
// before parsing starts.
std::string ReadAll(IDataInput& in)
{
    std::string text;
    char buffer[4096];
    while (const std::size_t count = in.Read(buffer, sizeof buffer))
        text.append(buffer, count);
    return text;
}

} // namespace

void PropertySerializer::DeserializePrefix(Property& tree, boost::intrusive_ptr<IDataInput> in)
{
    const std::string text = ReadAll(*in);
    Property document;
    try {
        // If Document throws, this assignment does not happen and document keeps the partial tree
        // written through the pointer.
        document = Parser(text).Document("", &document);
    } catch (const PropertyException&) {
        // The caller gets both the first member, as far as it was read, and the exception; tree
        // stays as it was if no member had been started.
        if (document.Count() > 0)
            tree = document[std::size_t(0)];
        throw;
    }
    if (document.GetType() != Property::TypeObject || document.Count() != 1)
        throw PropertyException("Property text must be one object with one member");
    tree = document[std::size_t(0)];
}

void PropertySerializer::Deserialize(Property& tree, boost::intrusive_ptr<IDataInput> in, bool whole)
{
    const Property document = PropertyJson::Read(ReadAll(*in));
    if (document.GetType() != Property::TypeObject || document.Count() != 1)
        throw PropertyException("Property text must be one object with one member");
    Property root = document[std::size_t(0)];
    // Without `whole` a container keeps just its name and type: {"a":[1,2]} gives an empty array
    // named a. Plain values are kept, and the full text is parsed and checked either way.
    if (!whole && (root.GetType() == Property::TypeObject || root.GetType() == Property::TypeArray)) {
        Property bare(root.GetName());
        if (root.GetType() == Property::TypeArray)
            bare.SetArrayType();
        root = bare;
    }
    // Assigned last, so a read or format error above leaves the caller's tree untouched.
    tree = root;
}

} // namespace Core
} // namespace Korrin
