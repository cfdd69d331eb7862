#pragma once

#include "serialize/IParser.h"
#include "serialize/XmlTree.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace Serialize {
class IContentExtractor;
class ObjectStorage;
} // namespace Serialize

// Answers the graph reader's requests out of an XML archive. Each request looks for its element by name and type
// among the elements of the current one not read yet, so order does not matter, unknown elements are ignored and a
// missing element leaves its target as it was. The parser throws nothing of its own; a damaged document shows up as
// elements that are not found, and as HasError(). The document is read once into a tree (XmlTree); an element shows its
// children only once it has been entered with attributes that parsed, and each element read is taken out of the tree.
class ParserQDS final : public Serialize::IParser
{
public:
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

    // The document was not well formed, was cut off, held a document type declaration, nested too deep, went beyond
    // the bounds of XmlBounds (then nothing of it is read), or the content extractor refused its pictures (then none
    // of them is decoded). What came before the fault can still be read, but a careful caller treats the whole
    // archive as unreadable.
    bool HasError() const { return !m_error.isEmpty(); }
    QString const& ErrorString() const { return m_error; }

    // How many whole numbers (and truth values) were found under their name and type but did not read, such as one
    // beyond its type's range. Each leaves its field as it was; a careful caller treats the archive as damaged.
    int UnreadNumbers() const { return m_unreadNumbers; }

    // Balance of the reads so far: 1 and 0 after a complete read.
    int StackSize() const { return static_cast<int>(m_stack.size()); }
    int SkipDepth() const { return m_skipDepth; }

private:
    // An entered element, and whether its children can be found.
    struct Entered
    {
        int element = Serialize::XmlTree::root;
        bool split = false;
    };

    template <class T> bool chunkRead(T& value);
    template <class T> void readValue(T& value);
    void chunkEnd();
    // The name each picture element of the document holds, in document order: what the reads may ask for.
    QStringList pictureNames() const;

    QString m_pendingName;
    Serialize::XmlTree m_tree;
    std::vector<Entered> m_stack; // the document element, then one per entered element that was found
    int m_skipDepth = 0; // entered elements, from the first one that was not found
    int m_unreadNumbers = 0;
    Serialize::ObjectStorage* m_storage;
    Serialize::IContentExtractor* m_extractor;
    QString m_error;
};
