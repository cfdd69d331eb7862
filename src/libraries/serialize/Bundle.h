#pragma once

// The project bundle: a zip file holding "versions.xml", one PNG entry per picture and "project.xml", the XML archive
// of the project's timeline; and its in-memory form (archive bytes plus a map of named PNG pictures) used by undo
// data and the clipboard.

#include "serialize/ISerializable.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace Serialize {
class ArchiveTape;
class ObjectStorage;
} // namespace Serialize
namespace Types {
class Image;
}

namespace State {

// Writes the bundle file for the root. The file is replaced only when every step succeeded; false leaves any earlier
// file as it was, and puts into `failure` (when given) why, in the system's words. Exceptions of the archived classes
// pass through, also leaving the file as it was.
bool WriteBundle(QString const& path, Serialize::ISerializable const* root, QString* failure = nullptr);
// The root's archive as it is now, for the WriteBundle below to write later, on another thread if need be, while the
// root changes or goes: it costs one walk of each object, and leaves the list of the objects, the order of their
// bodies, the formatting, compressing and writing to the write.
// Destroy it on the calling thread (it shares the pictures' pixels).
// A snapshot no longer needed, given as `reuse`, lends its memory.
std::unique_ptr<Serialize::ArchiveTape> SnapshotBundle(
    Serialize::ISerializable const* root, std::unique_ptr<Serialize::ArchiveTape> reuse = {});
// Writes the bundle file of a snapshot, as the WriteBundle of a root does. Once `stop` is set it gives up early and
// gives false, leaving the file as it was.
bool WriteBundle(QString const& path, Serialize::ArchiveTape const& snapshot, QString* failure = nullptr,
    std::atomic<bool> const* stop = nullptr);
// Writes the root's archive into `xml` (handed over empty) and its pictures into `images`; with `pictures`, each
// picture goes there as it is instead, for reads that are to share its pixels.
void WriteBundle(QByteArray& xml, QMap<QString, QByteArray>& images, Serialize::ISerializable const* root,
    QMap<QString, Types::Image>* pictures = nullptr);

// The file's bundle version: from "versions.xml", 1 for the old stream format, 0 when unknown. Never throws.
int GetBundleVersion(QString const& path);
int GetSupportedMinVersion();
int GetSupportedMaxVersion();

// The reader chain over a bundle file or an in-memory bundle: read the root through it, then destroy it. The strings
// and pictures read belong to `storage`. For data from outside the process prefer ReadBundle, which also refuses
// damaged archives and never leaves objects behind.
class DeserializeHolder
{
public:
    DeserializeHolder(QString const& path, Serialize::ObjectStorage& storage);
    // Reads the caller's bytes and map in place: both must outlive the holder.
    DeserializeHolder(
        QByteArray const& xml, QMap<QString, QByteArray> const& images, Serialize::ObjectStorage& storage);
    ~DeserializeHolder();
    DeserializeHolder(DeserializeHolder const&) = delete;
    DeserializeHolder& operator=(DeserializeHolder const&) = delete;

    operator Serialize::IDeserializer&();

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

using RootCheck = std::function<bool(Serialize::ISerializable const*)>;

// The guarded reads: the root when the whole bundle read cleanly and `accepts` takes it, else null with every object
// of the read deleted. Nothing is thrown. A picture named in `pictures` is read as a copy of it, sharing its pixels,
// instead of being decoded from `images`.
Serialize::ISerializable* ReadBundle(QString const& path, Serialize::ObjectStorage& storage, RootCheck const& accepts);
Serialize::ISerializable* ReadBundle(QByteArray const& xml, QMap<QString, QByteArray> const& images,
    Serialize::ObjectStorage& storage, RootCheck const& accepts, QMap<QString, Types::Image> const* pictures = nullptr);

template <class T> T* ReadBundleAs(QString const& path, Serialize::ObjectStorage& storage)
{
    return dynamic_cast<T*>(
        ReadBundle(path, storage, [](auto const* root) { return dynamic_cast<T const*>(root) != nullptr; }));
}

template <class T>
T* ReadBundleAs(QByteArray const& xml, QMap<QString, QByteArray> const& images, Serialize::ObjectStorage& storage,
    QMap<QString, Types::Image> const* pictures = nullptr)
{
    return dynamic_cast<T*>(ReadBundle(
        xml, images, storage, [](auto const* root) { return dynamic_cast<T const*>(root) != nullptr; }, pictures));
}

} // namespace State
