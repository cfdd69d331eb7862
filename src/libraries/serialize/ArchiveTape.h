#pragma once

#include "serialize/IFormatter.h"
#include "serialize/IdTable.h"

#include "Types/Image.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Serialize {

class ISerializable;

// The token stream of a writing archive, recorded so that another formatter can be given it later, on any thread,
// while the graph it came from changes or goes: a snapshot of a graph at the cost of walking it. It keeps copies of
// every name, text, string and picture (each picture once, whatever number of records point at it). The member
// addresses of field names are not kept. The predeclaration list of each root is kept as the writer made it, not as
// tokens: its tokens, as many as the bodies' of a large project, are written only when the tape is replayed.
//
// Record takes a root's archive at the cost of one walk of each object, where the writer walks each twice (its dry run
// lists them, then it writes their bodies): the tape keeps each body as it meets it, with the objects that the body
// points at, and the replay makes the writer's list and gives the bodies in the writer's order. An object's body
// starts under the archive name that the object gives, as the writer's bodies do.
//
// Thread: recorded and destroyed on the thread that owns the pictures (a copy of a picture shares its pixels); while
// nobody records into it, any one thread may replay it.
class ArchiveTape final : public IFormatter
{
public:
    ArchiveTape();
    ~ArchiveTape() override;
    ArchiveTape(ArchiveTape const&) = delete;
    ArchiveTape& operator=(ArchiveTape const&) = delete;

    // Forgets what was recorded, keeping the memory for the next recording: a large project's tokens take tens of
    // megabytes, which the system would otherwise hand over anew page by page.
    void Clear();
    // Records the archive that a new writer gives of the root (null: of no root), as the tokens that the writer
    // would hand to this tape.
    void Record(ISerializable const* root);
    // Hands the recorded tokens to `formatter` in order. Stops early and gives false once `stop` is set.
    bool Replay(IFormatter& formatter, std::atomic<bool> const* stop = nullptr) const;

    void write(void const* address) override; // throws: raw addresses are meant for the text logger only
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
    bool keep(std::unique_ptr<Predeclarator>& list) override;

private:
    enum class Kind : std::uint8_t;
    class Walker;
    class Player;
    // Sixteen bytes: a large project records over a million of them. A field's name rides on the token of its value,
    // which halves their count.
    struct Token
    {
        Kind kind : 8;
        std::uint32_t name : 24; // the index plus one of the name given before the token, 0 for none
        std::uint32_t length; // of a text or string
        union {
            unsigned long long number; // integers, ids, counts, indexes, offsets into the texts
            double real;
        };
    };
    static constexpr std::uint32_t namesOnTokens = (1u << 24) - 1; // names of higher index have tokens of their own

    // Tokens go in blocks that stay where they are: a growing array would copy the millions of a large project over
    // and over.
    static constexpr std::size_t blockSize = 4096;
    Token& next()
    {
        if (m_cursor == m_blockEnd)
            nextBlock();
        ++m_count;
        return *m_cursor++;
    }
    void nextBlock();
    Token& add(Kind kind, unsigned long long number, std::uint32_t length = 0)
    {
        Token& token = next();
        token.kind = kind;
        token.name = m_pendingName;
        m_pendingName = 0;
        token.length = length;
        token.number = number;
        return token;
    }
    // Gives the name waiting for its value a token of its own.
    void flushName();
    Token const& at(std::size_t index) const { return m_blocks[index / blockSize][index % blockSize]; }
    Token& at(std::size_t index) { return m_blocks[index / blockSize][index % blockSize]; }
    // Gives the root recorded from `start` as the writer would: its list, then the bodies, then the root's reference.
    bool replayRoot(Player& player, std::size_t start, std::atomic<bool> const* stop) const;
    // The index of a name in m_names, which keeps each name once.
    std::uint32_t intern(char const* name);

    // A name's index by the address it was last met at, in a small table that a walk's few names stay in: the same
    // address mostly holds the same name, but a name built on the fly may reuse an address for another.
    struct NameAt
    {
        char const* address = nullptr;
        std::uint32_t index = 0;
    };
    static constexpr std::size_t namesAtSize = 256;

    std::vector<std::unique_ptr<Token[]>> m_blocks;
    std::size_t m_count = 0; // of tokens recorded; the blocks may hold room for more
    Token* m_cursor = nullptr; // where the next token goes, in the block that ends at m_blockEnd
    Token* m_blockEnd = nullptr;
    std::uint32_t m_pendingName = 0; // the name given for the next token, as Token::name
    std::string m_texts; // the std::string values one after another
    QString m_strings; // the shared strings one after another
    std::vector<std::string> m_names;
    std::unordered_map<std::string, std::uint32_t> m_nameIndex;
    std::array<NameAt, namesAtSize> m_namesAt;
    std::vector<std::unique_ptr<Predeclarator>> m_lists;
    // Of Record, kept with their room: the objects met, and those whose bodies are to be recorded.
    struct Met
    {
    };
    IdTable<Met> m_met; // eight bytes a slot: a large project's table stays small enough for the caches
    std::vector<ISerializable const*> m_queue;
    std::vector<Types::Image> m_pictures;
    std::unordered_map<Types::Image const*, std::size_t> m_pictureIndex;
};

} // namespace Serialize
