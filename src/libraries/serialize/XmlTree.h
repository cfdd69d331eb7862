#pragma once

// An XML document read once into two flat arrays, one of elements and one of attributes, with indices in place of
// pointers: a large archive costs two allocations that grow, not a few per element. Texts stay UTF-8, mostly where
// they stand in the document; a text becomes a QString only when it is asked for.

#include <QByteArray>
#include <QString>
#include <QStringRef>
#include <QXmlStreamAttributes>

#include <cstdint>
#include <string_view>
#include <vector>

namespace Serialize {

class XmlTree
{
public:
    // Nesting below which a document is refused as damaged.
    static constexpr int maxDepth = 256;

    // Reads the document element with every complete element inside it. An element cut off by the end of the text or
    // by an error is left out; so is whatever follows the document element. A document of the form the archive
    // writer gives (ASCII names, double-quoted values, only blanks between elements) is read by a scanner of that
    // form alone; any other document by Qt's XML reader.
    static XmlTree Read(QByteArray const& bytes);
    // Read for a document from outside the process: one beyond the bounds of XmlBounds is not parsed at all, and
    // reads as an empty tree with that error.
    static XmlTree ReadBounded(QByteArray const& bytes);
    // The two ways of reading, for the tests that hold them against each other. The scanner gives false, and leaves
    // `tree` empty, for a document outside its form.
    static XmlTree ReadWithQt(QByteArray const& bytes);
    static bool ReadPlain(QByteArray const& bytes, XmlTree& tree);
    // An empty document: the document element without name.
    XmlTree();

    // The document was not well formed, was cut off, held a document type declaration or nested too deep.
    bool HasError() const { return !m_error.isEmpty(); }
    QString const& ErrorString() const { return m_error; }

    // Element 0 is the document element; it has an empty name when the document had none.
    static constexpr int root = 0;
    static constexpr int none = -1;

    QString Name(int element) const;
    // A copy of the element's attributes, in document order.
    QXmlStreamAttributes Attributes(int element) const;
    // The first child not yet taken whose name is `name` and whose attributes include each of `required` (same
    // name, same text), with the child before it (`none` for the first); `none` when there is none.
    struct Found
    {
        int child = none;
        int previous = none;
    };
    Found FindChild(int element, QString const& name, QXmlStreamAttributes const& required = {}) const;
    // Takes the child found out of the element's children, for good.
    void TakeChild(int element, Found const& found);
    int CountChildren(int element, QString const& name) const;
    // Every element read, taken or not, with an attribute `name` of the text `value`, in document order.
    std::vector<int> ElementsWith(QString const& name, QString const& value) const;
    int FirstChild(int element) const { return m_elements[std::size_t(element)].firstChild; }
    int NextSibling(int element) const { return m_elements[std::size_t(element)].nextSibling; }

private:
    // A text of the document (`decoded` false) or of the texts decoded while reading.
    struct Text
    {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        bool decoded = false;
    };
    struct Attribute
    {
        Text name;
        Text value;
    };
    struct Element
    {
        Text name;
        std::uint32_t firstAttribute = 0;
        std::uint32_t attributes = 0;
        int firstChild = none;
        int nextSibling = none;
    };
    class Builder;
    class Scanner;

    std::string_view view(Text const& text) const;
    bool equals(Text const& text, QStringRef const& string) const;
    bool equals(Text const& text, QString const& string) const;
    QString string(Text const& text) const;
    QString attributeName(Text const& text) const;

    QByteArray m_document; // shares the caller's bytes
    QByteArray m_decoded;
    std::vector<Element> m_elements;
    std::vector<Attribute> m_attributes;
    QString m_error;
};

} // namespace Serialize
