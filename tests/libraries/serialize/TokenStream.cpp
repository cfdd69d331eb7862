/*
 * Turns recorded tokens into compact text, so that tests can compare whole streams as strings.
 * writeRoot runs the graph writer into a TokenRecorder and hands back its tokens; streamText
 * prints them with changing ids masked. withIds prepares the expected text by putting the real ids
 * of the test objects into a pattern.
 */
#include "TokenStream.h"

#include <algorithm>

namespace SerializeTest {

std::string Token::str() const
{
    switch (kind) {
    case Bool:
        return number ? "true" : "false";
    case Int:
        // The recorder widens signed values to unsigned long long; the cast back restores them, so
        // a stored 18446744073709551615 prints as -1.
        return std::to_string(static_cast<int>(number));
    case UInt:
        return std::to_string(static_cast<unsigned>(number)) + "u";
    case Int64:
        return std::to_string(static_cast<long long>(number)) + "ll";
    case UInt64:
        return std::to_string(number) + "ull";
    case Double:
        // std::to_string prints six decimals: 0.5 becomes 0.500000, and smaller differences do not
        // show.
        return std::to_string(real);
    case Text:
        return "'" + text + "'";
    case SharedString:
        return isNull ? "String(null)" : "String(" + text + ")";
    case Image:
        return "Image";
    case Name:
        return text + ":";
    case BodyStart:
        return "{" + text + "#" + std::to_string(number);
    case BodyEnd:
        return "}";
    case Ref:
        return "@" + std::to_string(number);
    case ArrayStart:
        return "[" + std::to_string(number);
    case ArrayEnd:
        return "]";
    case ItemStart:
        return "<" + std::to_string(number);
    case ItemEnd:
        return ">";
    }
    // Reached only by a kind outside the enumerators, since each of them returns above.
    return "?";
}

std::string TokenRecorder::str() const
{
    std::string text;
    for (Token const& token : tokens) {
        if (!text.empty())
            text += ' ';
        text += token.str();
    }
    return text;
}

} // namespace SerializeTest

#include "serialize/ISerializer.h"

namespace SerializeTest {

std::vector<Token> writeRoot(Serialize::ISerializable const* root)
{
    TokenRecorder recorder;
    std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(recorder));
    (*writer) & root;
    return recorder.tokens;
}

std::string streamText(std::vector<Token> const& tokens)
{
    std::string text;
    // Each token is copied, so masking the id leaves the caller's tokens as they were.
    for (Token token : tokens) {
        if (token.kind == Token::BodyStart && (token.text == "Predeclarator" || token.text == "Predeclare"))
            token.number = 0;
        if (!text.empty())
            text += ' ';
        std::string part = token.str();
        // Zero serves as the mark for a masked id, so a body of another type with id 0 would also
        // show "?".
        if (token.kind == Token::BodyStart && token.number == 0)
            part = "{" + token.text + "#?";
        text += part;
    }
    return text;
}

std::string withIds(std::string pattern, std::map<std::string, Serialize::ObjectId> const& ids)
{
    // Longest names first, so "$ab" is not taken for "$a" followed by "b".
    std::vector<std::pair<std::string, Serialize::ObjectId>> sorted(ids.begin(), ids.end());
    std::sort(
        sorted.begin(), sorted.end(), [](auto const& a, auto const& b) { return a.first.size() > b.first.size(); });
    for (auto const& [name, id] : sorted) {
        std::string const key = "$" + name;
        // The search goes on from the replaced spot. The inserted text is digits, which cannot
        // form a new "$name".
        for (auto at = pattern.find(key); at != std::string::npos; at = pattern.find(key, at))
            pattern.replace(at, key.size(), std::to_string(id.value()));
    }
    return pattern;
}

} // namespace SerializeTest
