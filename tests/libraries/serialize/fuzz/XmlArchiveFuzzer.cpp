// Feeds arbitrary bytes to the XML archive reader as drag-and-drop data from another program would arrive, and holds
// the XML tree's own scanner against Qt's reader on every document the scanner reads.

#include "FuzzSupport.h"
#include "TreeDump.h"

#include "serialize/LocalContent.h"
#include "serialize/ObjectStorage.h"
#include "serialize/XmlArchive.h"
#include "serialize/XmlBounds.h"
#include "serialize/XmlTree.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

    Serialize::XmlTree plain;
    if (Serialize::XmlBounds::Check(bytes).isEmpty() && Serialize::XmlTree::ReadPlain(bytes, plain)) {
        QString const scanned = SerializeTest::dump(plain);
        QString const read = SerializeTest::dump(Serialize::XmlTree::ReadWithQt(bytes));
        if (scanned != read) {
            std::fprintf(stderr, "scanner: %s\nQt:      %s\n", qPrintable(scanned), qPrintable(read));
            std::abort();
        }
    }
    return 0;
}
