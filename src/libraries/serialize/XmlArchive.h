#pragma once

// The XML archive: making its formatter and parser, and the one guarded way to read an archive that came from
// outside the process (a project file, drag-and-drop data, the clipboard, undo data).

#include "serialize/ISerializable.h"

#include <QByteArray>

#include <functional>

namespace Serialize {

class IContentExtractor;
class IContentReceiver;
class ObjectStorage;

// The XML formatter into `bytes` (handed over empty); the document is complete once the formatter is deleted. With
// `drain`, the document is handed to it a piece at a time through `bytes`, which never holds it whole.
IFormatter* MakeFormatter(
    QByteArray& bytes, IContentReceiver& receiver, std::function<void(QByteArray const&)> drain = {});
// The XML parser over `bytes`; the strings and pictures it creates go to `storage`.
IParser* MakeParser(QByteArray const& bytes, IContentExtractor& extractor, ObjectStorage& storage);

// Reads the root of an XML archive and hands it over only when the whole read succeeded and `accepts` takes the
// root. Any failure (a damaged document, an unknown class, a reference to the wrong class, an exception from the
// extractor, a root `accepts` refuses) deletes every object the read created and gives null; nothing is thrown.
// Objects created but not reachable from the root are deleted too, so the caller owns exactly the root's graph.
ISerializable* ReadArchive(QByteArray const& bytes, IContentExtractor& extractor, ObjectStorage& storage,
    std::function<bool(ISerializable const*)> const& accepts);

template <class T> T* ReadArchiveAs(QByteArray const& bytes, IContentExtractor& extractor, ObjectStorage& storage)
{
    return dynamic_cast<T*>(ReadArchive(
        bytes, extractor, storage, [](ISerializable const* root) { return dynamic_cast<T const*>(root) != nullptr; }));
}

} // namespace Serialize
