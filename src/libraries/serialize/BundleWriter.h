#pragma once

#include "serialize/IContentReceiver.h"

#include <QBuffer>
#include <QSaveFile>
#include <QString>

#include <quazip/quazip.h>
#include <quazip/quazipnewinfo.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

// Writes one project bundle: "versions.xml" at once, then each picture as it is met, then the project entry. The
// zip is made in memory (the zip library goes back to every entry's header once the entry is written, and each of
// those seeks would flush the file) and goes in one write to a temporary file beside the target, which replaces the
// target only when Commit() finds that every step succeeded; otherwise the target stays as it was. After the replace
// the folder is synced, so the new name survives a power loss. Entries are deflated through one stream that the writer
// keeps for all of them.
class BundleWriter final : public Serialize::IContentReceiver
{
public:
    explicit BundleWriter(QString const& path);
    ~BundleWriter() override; // discards the temporary file unless committed

    // Adds one deflated entry; false (and the bundle will not be committed) when any part of it failed.
    bool AddContent(QString const& name, QByteArray const& bytes);
    // Takes the bytes of an entry in pieces.
    using Sink = std::function<void(QByteArray const&)>;
    // Adds one deflated entry of the pieces `produce` hands to the sink, deflated as they come, so the entry is never
    // held whole; pictures may be put meanwhile. False as for AddContent.
    bool AddStreamedContent(QString const& name, std::function<void(Sink const&)> const& produce);
    // Adds a picture's PNG entry the first time the picture is met and returns its entry name; "empty" for null.
    QString const& PutImage(Types::Image const* image) override;
    // Finishes the zip and moves it into place; false when anything failed on the way.
    bool Commit();
    // Why the bundle could not be written, in the system's words where the file system refused; empty while nothing
    // failed.
    QString const& Failure() const { return m_failure; }

private:
    class Deflater;

    // Adds one entry of `size` bytes with the checksum `crc`, whose deflated form `writeDeflated` writes into it.
    bool addEntry(
        QString const& name, qint64 size, unsigned long crc, std::function<bool(QIODevice&)> const& writeDeflated);
    // The deflated form of a picture's PNG bytes, deflated once for every save that writes them; null on failure.
    QByteArray deflatedPicture(QByteArray const& png);

    // Why the save file did not open, in the system's words where the file system refused.
    std::string openFailure() const;
    // What failed, in the system's words where the file system failed.
    std::string zipError(int code) const;
    // Marks the bundle failed, keeps the first reason and logs what failed with it.
    void fail(std::string const& what, std::string const& reason);

    QString m_path;
    QSaveFile m_file;
    QBuffer m_bytes; // the zip until Commit() writes it into the file
    QuaZip m_zip;
    std::map<Types::Image const*, QString> m_names;
    // What every entry is made from: the time of the save, read once (reading the local time looks at the time zone
    // file every time).
    QuaZipNewInfo m_entryInfo;
    std::unique_ptr<Deflater> m_deflater;
    bool m_failed = false;
    bool m_committed = false;
    QString m_failure;
};
