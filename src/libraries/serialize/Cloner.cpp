/*
 * Copies an object graph by writing it as XML into a byte array and reading that array straight
 * back, with one picture map given to both passes.
 */
#include "serialize/Cloner.h"

#include "serialize/LocalContent.h"
#include "serialize/ObjectStorage.h"
#include "serialize/XmlArchive.h"

namespace Serialize {

class Cloner::Impl
{
public:
    ISerializable* clone(ISerializable const* source)
    {
        if (!source)
            return nullptr;
        QByteArray xml;
        {
            // This scope destroys the serializer, then the formatter, before the parser is built
            // on xml.
            LocalContentReceiver receiver(images);
            std::unique_ptr<IFormatter> formatter(MakeFormatter(xml, receiver));
            std::unique_ptr<ISerializer> writer(ISerializer::MakeSerializer(*formatter));
            (*writer) & source;
        }
        LocalContentExtractor extractor(images);
        std::unique_ptr<IParser> parser(MakeParser(xml, extractor, storage));
        std::unique_ptr<IDeserializer> reader(IDeserializer::MakeDeserializer(*parser));
        ISerializable* copy = nullptr;
        (*reader) & copy;
        return copy;
    }

    QMap<QString, QByteArray> images;
    ObjectStorage storage;
};

Cloner::Cloner()
    : m_impl(std::make_unique<Impl>())
{ }

// Defined here because unique_ptr needs the complete Impl to delete it.
Cloner::~Cloner() = default;

ISerializable* Cloner::cloneImpl(ISerializable const* source)
{
    return m_impl->clone(source);
}

} // namespace Serialize
