// Feeds arbitrary bytes to the XML archive reader as drag-and-drop data from another program would arrive.

#include "FuzzSupport.h"

#include "serialize/LocalContent.h"
#include "serialize/ObjectStorage.h"
#include "serialize/XmlArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SerializeFuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QByteArray const bytes(reinterpret_cast<char const*>(data), static_cast<int>(size));
    QMap<QString, QByteArray> images;
    images.insert(QStringLiteral("{00000000-0000-0000-0000-000000000001}"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    Serialize::LocalContentExtractor extractor(images);
    Serialize::ObjectStorage storage;
    SerializeFuzz::deleteGraph(
        Serialize::ReadArchive(bytes, extractor, storage, [](Serialize::ISerializable const*) { return true; }));
    return 0;
}
