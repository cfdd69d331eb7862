#pragma once

#include "serialize/IParser.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamAttributes>

#include <list>
#include <vector>

class QXmlStreamReader;

namespace Serialize {
class IContentExtractor;
class ObjectStorage;
} // namespace Serialize

// Answers the graph reader's requests out of an XML archive. Each request looks for its element by name and type
// among the elements of the current one not read yet, so order does not matter, unknown elements are ignored and a
// missing element leaves its target as it was. The parser throws nothing of its own; a damaged document shows up as
// elements that are not found, and as HasError().
class ParserQDS final : public Serialize::IParser
{
public:
    // One element with everything inside it. The document is read once into a tree of chunks; a chunk shows its
    // children only once it has been split, that is entered with attributes that parsed.
    class Chunk
    {
    public:
        // Nesting below which a document is refused as damaged.
        static constexpr int maxDepth = 256;
        struct Faults
        {
            bool documentType = false;
            bool tooDeep = false;
        };

        // Reads the reader's next element into this chunk with every complete element inside it; true when the
        // element itself was complete. An element cut off by the end of the text or by an error is left out.
        bool CopyXml(QXmlStreamReader& reader, Faults* faults = nullptr);
        void SplitXml() { m_split = true; }
        Chunk const* FindChild(QString const& name) const;
        // The first child of that name whose attributes include every required one (same name, same text).
        Chunk const* FindChild(QString const& name, QXmlStreamAttributes const& required) const;
        // Moves that child out of the children.
        Chunk TakeChild(Chunk const* child);
        void RemoveChild(Chunk const* child);
        QXmlStreamAttributes const& Attributes() const { return m_attributes; }
        QString const& Name() const { return m_name; }
        int CountChildren(QString const& name) const;

    private:
        QString m_name;
        QXmlStreamAttributes m_attributes;
        std::list<Chunk> m_children; // erased from anywhere as they are read
        bool m_split = false;
    };

    ParserQDS(QByteArray const& bytes, Serialize::IContentExtractor& extractor, Serialize::ObjectStorage& storage);
    ~ParserQDS() override;

    void read(bool& value) override;
    void read(int& value) override;
    void read(unsigned int& value) override;
    void read(long long& value) override;
    void read(unsigned long long& value) override;
    void read(double& value) override;
    void read(std::string& value) override;
    void read(Types::String const*& value) override;
    void read(Types::Image const*& value) override;
    void read(Serialize::Name const& token) override;
    void read(Serialize::BodyStart const& token) override;
    void read(Serialize::BodyEnd const& token) override;
    void read(Serialize::ObjectRef& token) override;
    void read(Serialize::ArrayStart& token) override;
    void read(Serialize::ArrayEnd const& token) override;
    void read(Serialize::ItemStart const& token) override;
    void read(Serialize::ItemEnd const& token) override;

    // The document was not well formed, was cut off, held a document type declaration, nested too deep or went
    // beyond the bounds of XmlBounds (then nothing of it is read). What came before the fault can still be read, but
    // a careful caller treats the whole archive as unreadable.
    bool HasError() const { return !m_error.isEmpty(); }
    QString const& ErrorString() const { return m_error; }

    // Balance of the reads so far: 1 and 0 after a complete read.
    int StackSize() const { return static_cast<int>(m_stack.size()); }
    int SkipDepth() const { return m_skipDepth; }

private:
    template <class T> bool chunkRead(T& value);
    template <class T> void readValue(T& value);
    void chunkEnd();

    QString m_pendingName;
    std::vector<Chunk> m_stack; // the root chunk, then one per entered element that was found
    int m_skipDepth = 0; // entered elements, from the first one that was not found
    Serialize::ObjectStorage* m_storage;
    Serialize::IContentExtractor* m_extractor;
    QString m_error;
};
