#pragma once

#include "serialize/IContentExtractor.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <quazip/quazip.h>

#include <string>

// Reads one project bundle: its version, its project entry (named by the version file) and its pictures. Entry names
// are only ever looked up inside the zip. Every entry is read whole into memory, so each has a size limit; an entry
// over its limit is refused and marks the reader. A picture over its limit is dropped; pictures over their budget in
// all end the archive's read.
class BundleReader final : public Serialize::IContentExtractor
{
public:
    explicit BundleReader(QString const& path);
    ~BundleReader() override;

    // The version named by "versions.xml"; 1 for a file in the old stream format; 0 when neither can be found.
    int GetVersion() const;
    // The project entry, as named by the version file's "file" attribute.
    bool GetProjetContent(QByteArray& bytes) const;
    // The attribute of the project element of "versions.xml" (as the query string(/versions/project/@NAME) gives
    // it), or an empty string.
    QString ProjectAttribute(QString const& attribute) const;
    bool GetContent(QString const& name, QByteArray& bytes, qint64 limit) const;
    // Reads the size the PNG header of each named picture declares, in passes over the zip's directory and without
    // decoding any. A picture larger than a thumbnail, or with an entry larger than its declared picture can take, is
    // dropped (it reads as none); the others are admitted when all of them together are within the pictures' budget,
    // else the read fails. Only admitted pictures are ever unpacked whole and decoded.
    bool AdmitPictures(QStringList const& names) override;
    // A new picture from its entry; null for "empty", a missing entry, bytes that are no PNG, a picture not admitted
    // or an entry that unpacks beyond its picture's limit. An entry named again shares the pixels decoded the first
    // time, and so does an entry holding the same bytes as one decoded before. Throws std::length_error for an entry
    // that unpacks beyond what is left of the pictures' budget.
    Types::Image* GetImage(QString const& name) override;

private:
    bool openArchive() const;
    bool refusePictures(QString const& name, std::string const& why);
    void dropPicture(QSet<QString>& dropped, QString const& name, std::string const& why) const;

    QString m_path;
    // The zip is read from the file mapped into memory: the zip library reads its directory a few bytes at a time,
    // seeking between reads, which on a buffered file refills the buffer on every read, so a directory entry that
    // claims tens of kilobytes of extra fields beyond the end of the file would take seconds.
    mutable QFile m_file;
    mutable QByteArray m_mapped;
    mutable QBuffer m_bytes;
    mutable QuaZip m_zip;
    mutable bool m_limitExceeded = false;
    // The picture entries that may be decoded, each with the most it may unpack to.
    QHash<QString, qint64> m_admitted;
    // What the picture entries read so far unpacked to.
    qint64 m_picturesRead = 0;
    // What each picture entry decoded to (null for none).
    QHash<QString, QPixmap> m_pictures;
    // What the bytes of each picture entry decoded to, under the SHA-256 digest of the bytes.
    QHash<QByteArray, QPixmap> m_contents;
};
