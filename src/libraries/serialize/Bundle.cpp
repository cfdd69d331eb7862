/*
 * Saves an object graph as a bundle and reads it back, with the XML archive as one entry and the
 * pictures handled beside it. File saves meet in writeBundleFile, which streams tokens into a
 * BundleWriter, either from the live graph or from a tape that SnapshotBundle recorded earlier.
 * The in-memory overloads put a byte array and a picture map in place of the file. Reading runs
 * whole through ReadBundle, or step by step through the deserializer that a DeserializeHolder
 * keeps alive.
 */
#include "serialize/Bundle.h"

#include "serialize/ArchiveTape.h"
#include "serialize/BundleReader.h"
#include "serialize/BundleStrings.h"
#include "serialize/BundleWriter.h"
#include "serialize/LocalContent.h"
#include "serialize/ObjectStorage.h"
#include "serialize/XmlArchive.h"

#include <glog/logging.h>

StringHolder const& StringHolder::Get()
{
    // Built by the first call; the language makes this initialisation thread-safe, so a save on
    // another thread may come first.
    static StringHolder const holder;
    return holder;
}

namespace State {

namespace {

// Hands the tokens of the root's archive to the formatter.
void writeRoot(Serialize::IFormatter& formatter, Serialize::ISerializable const* root)
{
    // The root goes in as a pointer, so null is allowed; the reference overload would write it as
    // an object held by value.
    std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(formatter));
    (*writer) & root;
}

void writeArchive(QByteArray& xml, Serialize::IContentReceiver& receiver, Serialize::ISerializable const* root)
{
    std::unique_ptr<Serialize::IFormatter> formatter(Serialize::MakeFormatter(xml, receiver));
    writeRoot(*formatter, root);
}

// Writes the bundle file whose project entry is the archive that `write` hands to the formatter it is given; a false
// from `write` leaves the file as it was.
bool writeBundleFile(QString const& path, QString* failure, std::function<bool(Serialize::IFormatter&)> const& write)
{
    BundleWriter writer(path);
    // Stays true if the callback never runs, which leaves the verdict to Commit.
    bool whole = true;
    // The archive of a large project runs to hundreds of megabytes: it is deflated as it is written.
    writer.AddStreamedContent(StringHolder::Get().projectEntry, [&](BundleWriter::Sink const& sink) {
        QByteArray piece;
        std::unique_ptr<Serialize::IFormatter> formatter(Serialize::MakeFormatter(piece, writer, sink));
        whole = write(*formatter);
    });
    // The short circuit keeps Commit from running after an incomplete archive.
    bool const written = whole && writer.Commit();
    if (!written && failure)
        *failure = writer.Failure();
    return written;
}

} // namespace

bool WriteBundle(QString const& path, Serialize::ISerializable const* root, QString* failure)
{
    return writeBundleFile(path, failure, [root](Serialize::IFormatter& formatter) {
        writeRoot(formatter, root);
        return true;
    });
}

std::unique_ptr<Serialize::ArchiveTape> SnapshotBundle(
    Serialize::ISerializable const* root, std::unique_ptr<Serialize::ArchiveTape> reuse)
{
    std::unique_ptr<Serialize::ArchiveTape> tape = std::move(reuse);
    // Record appends to what a tape holds, so without Clear the replay would give the old root as
    // well. A tape handed in must not still be replaying on another thread.
    if (tape)
        tape->Clear();
    else
        tape = std::make_unique<Serialize::ArchiveTape>();
    tape->Record(root);
    return tape;
}

bool WriteBundle(
    QString const& path, Serialize::ArchiveTape const& snapshot, QString* failure, std::atomic<bool> const* stop)
{
    // Replay polls the flag once per 4096 tokens. With 5000 body tokens, a stop set at token 4500
    // goes unseen and Replay gives true; the second load catches it before Commit.
    return writeBundleFile(path, failure,
        [&](Serialize::IFormatter& formatter) { return snapshot.Replay(formatter, stop) && !(stop && stop->load()); });
}

void WriteBundle(QByteArray& xml, QMap<QString, QByteArray>& images, Serialize::ISerializable const* root,
    Serialize::Pictures* pictures)
{
    Serialize::LocalContentReceiver receiver(images, pictures);
    writeArchive(xml, receiver, root);
}

int GetBundleVersion(QString const& path)
{
    return BundleReader(path).GetVersion();
}
int GetSupportedMinVersion()
{
    return StringHolder::Get().minVersion;
}
int GetSupportedMaxVersion()
{
    return StringHolder::Get().maxVersion;
}

class DeserializeHolder::Impl
{
public:
    // Members are destroyed in reverse: the graph reader, the parser, then the content extractor.
    QByteArray projectXml;
    std::unique_ptr<Serialize::IContentExtractor> extractor;
    std::unique_ptr<Serialize::IParser> parser;
    std::unique_ptr<Serialize::IDeserializer> reader;
};

// The entry is read before the move, which leaves the local pointer null.
DeserializeHolder::DeserializeHolder(QString const& path, Serialize::ObjectStorage& storage)
    : m_impl(std::make_unique<Impl>())
{
    auto bundle = std::make_unique<BundleReader>(path);
    bundle->GetProjetContent(m_impl->projectXml); // no project entry reads as a null root
    m_impl->extractor = std::move(bundle);
    m_impl->parser.reset(Serialize::MakeParser(m_impl->projectXml, *m_impl->extractor, storage));
    m_impl->reader.reset(Serialize::IDeserializer::MakeDeserializer(*m_impl->parser));
}

// Here projectXml stays empty: the parser is built on the caller's xml.
DeserializeHolder::DeserializeHolder(
    QByteArray const& xml, QMap<QString, QByteArray> const& images, Serialize::ObjectStorage& storage)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->extractor = std::make_unique<Serialize::LocalContentExtractor>(images);
    m_impl->parser.reset(Serialize::MakeParser(xml, *m_impl->extractor, storage));
    m_impl->reader.reset(Serialize::IDeserializer::MakeDeserializer(*m_impl->parser));
}

// Defined here because Impl is complete only in this file.
DeserializeHolder::~DeserializeHolder() = default;

// The reference is valid only while the holder lives, and each conversion gives the same reader,
// not rewound.
DeserializeHolder::operator Serialize::IDeserializer&()
{
    return *m_impl->reader;
}

Serialize::ISerializable* ReadBundle(QString const& path, Serialize::ObjectStorage& storage, RootCheck const& accepts)
{
    BundleReader bundle(path);
    QByteArray xml;
    // Unlike in DeserializeHolder, a missing entry ends the read here, before any parsing.
    if (!bundle.GetProjetContent(xml)) {
        LOG(WARNING) << "No readable project entry in " << path.toStdString();
        return nullptr;
    }
    return Serialize::ReadArchive(xml, bundle, storage, accepts);
}

Serialize::ISerializable* ReadBundle(QByteArray const& xml, QMap<QString, QByteArray> const& images,
    Serialize::ObjectStorage& storage, RootCheck const& accepts, Serialize::Pictures const* pictures)
{
    Serialize::LocalContentExtractor extractor(images, pictures);
    return Serialize::ReadArchive(xml, extractor, storage, accepts);
}

} // namespace State
