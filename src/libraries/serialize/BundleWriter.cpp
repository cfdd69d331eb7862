#include "serialize/BundleWriter.h"

#include "serialize/BundleStrings.h"
#include "serialize/LocalContent.h"

#include "Types/Image.h"

#include <QBuffer>
#include <QCache>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QUuid>
#include <QXmlStreamWriter>

#include <quazip/quazipfile.h>

#include <glog/logging.h>

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray versionsXml()
{
    StringHolder const& names = StringHolder::Get();
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.setCodec("UTF-8");
    writer.writeStartDocument();
    writer.writeStartElement(names.versionsElement);
    writer.writeEmptyElement(names.projectElement);
    writer.writeAttribute(names.fileAttribute, names.projectEntry);
    writer.writeAttribute(names.versionAttribute, QString::number(names.maxVersion));
    writer.writeEndElement();
    writer.writeEndDocument();
    return bytes;
}

// Makes the entries of the folder durable: after a rename only this makes sure a power loss keeps the new name.
bool syncFolder(QString const& folder)
{
    int const descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // A file system that cannot sync folders (EINVAL) has nothing more to make durable.
    bool const synced = ::fsync(descriptor) == 0 || errno == EINVAL;
    int const error = errno;
    ::close(descriptor);
    errno = error;
    return synced;
}

// The deflated entries of the pictures saved lately, under their PNG bytes: deflating equal bytes gives equal bytes, so
// a picture saved again, or another picture of the same PNG bytes, is not deflated again. Bounded by the bytes it
// holds.
class DeflatedPictures
{
public:
    // The deflated bytes of `png`, or a null array when they are not known.
    QByteArray find(QByteArray const& png)
    {
        QMutexLocker lock(&m_mutex);
        QByteArray const* const known = m_packed.object(png);
        return known ? *known : QByteArray();
    }
    void insert(QByteArray const& png, QByteArray const& packed)
    {
        QMutexLocker lock(&m_mutex);
        m_packed.insert(png, new QByteArray(packed), png.size() + packed.size());
    }

private:
    QMutex m_mutex;
    QCache<QByteArray, QByteArray> m_packed { 32 * 1024 * 1024 };
};

// The checksum of `bytes`, or the running checksum `crc` carried on over them.
uLong checksum(QByteArray const& bytes, uLong crc = crc32(0, nullptr, 0))
{
    return crc32(crc, reinterpret_cast<Bytef const*>(bytes.constData()), uInt(bytes.size()));
}

} // namespace

// Deflates entry after entry with one zlib stream, reset between them, in the settings of every bundle entry (raw
// deflate, default level, memory level 8, default strategy): the bytes are those a fresh stream per entry would give.
// A fresh stream per entry costs the allocation and clearing of its tables for every picture, and giving the memory
// back to the system after each of them.
class BundleWriter::Deflater
{
public:
    Deflater()
    {
        m_ready = deflateInit2(&m_stream, level, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    Deflater(Deflater const&) = delete;
    Deflater& operator=(Deflater const&) = delete;

    static constexpr int level = Z_DEFAULT_COMPRESSION;

    // Deflates all of `bytes` into `out` a piece at a time; false when the stream or the device failed.
    bool deflate(QByteArray const& bytes, QIODevice& out) { return begin() && feed(bytes, out, true); }

    // Starts a new entry.
    bool begin() { return m_ready && deflateReset(&m_stream) == Z_OK; }
    // Deflates `bytes` into `out`, and with `last` ends the entry; false when the stream or the device failed.
    bool feed(QByteArray const& bytes, QIODevice& out, bool last)
    {
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        m_stream.avail_in = uInt(bytes.size());
        for (;;) {
            m_stream.next_out = m_piece;
            m_stream.avail_out = sizeof m_piece;
            int const result = ::deflate(&m_stream, last ? Z_FINISH : Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return false;
            qint64 const size = qint64(sizeof m_piece - m_stream.avail_out);
            if (size > 0 && out.write(reinterpret_cast<char const*>(m_piece), size) != size)
                return false;
            if (result == Z_STREAM_END)
                return true;
            if (!last && m_stream.avail_in == 0 && m_stream.avail_out != 0)
                return true; // all taken in, and nothing more to give out before the next bytes
            if (size == 0)
                return false; // no progress
        }
    }

private:
    z_stream m_stream {};
    bool m_ready = false;
    Bytef m_piece[64 * 1024];
};

BundleWriter::BundleWriter(QString const& path)
    : m_path(path)
    , m_file(path)
    , m_zip(&m_bytes)
    , m_entryInfo(QString())
    , m_deflater(std::make_unique<Deflater>())
{
    // The zip leaves its bytes open: Commit() writes them into the save file, and only it decides whether that file
    // replaces the target.
    m_zip.setAutoClose(false);
    QString const folder = QFileInfo(path).absolutePath();
    errno = 0;
    if (!QDir().mkpath(folder)) {
        // Something that is no folder in the way of one reads "exists" to the system: it is not a folder.
        int const code = errno == EEXIST ? ENOTDIR : errno;
        fail("Cannot create the folder " + folder.toStdString(), code != 0 ? std::strerror(code) : std::string());
    } else if (!m_file.open(QIODevice::WriteOnly)) {
        fail("Cannot write " + path.toStdString(), openFailure());
    } else if (!m_bytes.open(QIODevice::ReadWrite) || !m_zip.open(QuaZip::mdCreate)) {
        fail("Cannot create the zip " + path.toStdString(), zipError(m_zip.getZipError()));
    }
    AddContent(StringHolder::Get().versionsEntry, versionsXml());
}

BundleWriter::~BundleWriter()
{
    if (m_committed)
        return;
    if (m_file.isOpen())
        m_file.cancelWriting();
    m_zip.close();
}

bool BundleWriter::AddContent(QString const& name, QByteArray const& bytes)
{
    return addEntry(
        name, bytes.size(), checksum(bytes), [&](QIODevice& entry) { return m_deflater->deflate(bytes, entry); });
}

bool BundleWriter::AddStreamedContent(QString const& name, std::function<void(Sink const&)> const& produce)
{
    // A stream of its own: pictures put while the pieces come are deflated through the shared one meanwhile.
    auto const deflater = std::make_unique<Deflater>();
    QByteArray packed;
    QBuffer out(&packed);
    bool deflated = out.open(QIODevice::WriteOnly) && deflater->begin();
    qint64 size = 0;
    uLong crc = crc32(0, nullptr, 0);
    produce([&](QByteArray const& piece) {
        size += piece.size();
        crc = checksum(piece, crc);
        deflated = deflated && deflater->feed(piece, out, false);
    });
    deflated = deflated && deflater->feed(QByteArray(), out, true);
    return addEntry(
        name, size, crc, [&](QIODevice& entry) { return deflated && entry.write(packed) == packed.size(); });
}

bool BundleWriter::addEntry(
    QString const& name, qint64 size, unsigned long crc, std::function<bool(QIODevice&)> const& writeDeflated)
{
    if (m_failed)
        return false;
    // The entry takes the deflated bytes as they are, with the checksum and size of what they unpack to.
    QuaZipNewInfo info(m_entryInfo);
    info.name = name;
    info.uncompressedSize = ulong(size);
    QuaZipFile entry(&m_zip);
    bool const written = entry.open(QIODevice::WriteOnly, info, nullptr, quint32(crc), Z_DEFLATED, Deflater::level,
                             true, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY)
        && writeDeflated(entry);
    // The first failure tells what went wrong: closing an entry whose write failed may well succeed.
    int error = entry.getZipError();
    entry.close();
    if (error == ZIP_OK)
        error = entry.getZipError();
    if (!written || error != ZIP_OK)
        fail("Cannot write " + name.toStdString() + " into " + m_path.toStdString(),
            error == ZIP_OK ? std::string("deflate failed") : zipError(error));
    return !m_failed;
}

QByteArray BundleWriter::deflatedPicture(QByteArray const& png)
{
    static DeflatedPictures pictures;
    QByteArray packed = pictures.find(png);
    if (!packed.isNull())
        return packed;
    QBuffer buffer(&packed);
    if (!buffer.open(QIODevice::WriteOnly) || !m_deflater->deflate(png, buffer))
        return QByteArray();
    buffer.close();
    pictures.insert(png, packed);
    return packed;
}

QString const& BundleWriter::PutImage(Types::Image const* image)
{
    auto const known = m_names.find(image);
    if (known != m_names.end())
        return known->second;
    QString name = StringHolder::Get().emptyImage;
    if (image) {
        name = QStringLiteral("images/") + QUuid::createUuid().toString() + QStringLiteral(".png");
        QByteArray const png = Serialize::EncodePng(*image);
        addEntry(name, png.size(), checksum(png), [&](QIODevice& entry) {
            QByteArray const packed = deflatedPicture(png);
            return !packed.isNull() && entry.write(packed) == packed.size();
        });
    }
    return m_names.emplace(image, name).first->second;
}

bool BundleWriter::Commit()
{
    if (!m_failed) {
        m_zip.close();
        if (m_zip.getZipError() != ZIP_OK)
            fail("Cannot finish the zip " + m_path.toStdString(), zipError(m_zip.getZipError()));
    }
    if (m_failed)
        return false;
    // A file system may take part of the bytes and refuse the rest: writing on from where it stopped gets its
    // refusal, in the system's own words (the file's error text says only "Unknown error" after a short write).
    // What the file buffers is flushed here, since a failed flush when the file closes would go unnoticed.
    QByteArray const& zip = m_bytes.data();
    auto const refused = [this] {
        int const code = errno;
        fail("Cannot write " + m_path.toStdString(),
            code != 0 ? std::string(std::strerror(code)) : m_file.errorString().toStdString());
        return false;
    };
    for (qint64 written = 0; written < zip.size();) {
        errno = 0;
        qint64 const step = m_file.write(zip.constData() + written, zip.size() - written);
        if (step <= 0)
            return refused();
        written += step;
    }
    errno = 0;
    if (!m_file.flush())
        return refused();
    m_committed = m_file.commit();
    if (!m_committed) {
        fail("Cannot replace " + m_path.toStdString(), m_file.errorString().toStdString());
        return false;
    }
    QString const folder = QFileInfo(m_path).absolutePath();
    if (!syncFolder(folder)) {
        // The new file is in place but may not survive a power loss: the caller keeps its other copies.
        fail("Cannot sync the folder " + folder.toStdString(), std::strerror(errno));
        return false;
    }
    return true;
}

std::string BundleWriter::openFailure() const
{
    // The save file refuses a target it may not replace in words of its own ("Existing file ... is not writable"):
    // the system says why, such as a file system mounted read-only.
    QByteArray const target = QFile::encodeName(m_path);
    if (QFileInfo::exists(m_path) && ::access(target.constData(), W_OK) != 0)
        return std::strerror(errno);
    return m_file.errorString().toStdString();
}

std::string BundleWriter::zipError(int code) const
{
    // The zip library reports a failed read or write of the file only as "errno": the file knows what failed.
    if (code == ZIP_ERRNO) {
        if (m_file.error() != QFileDevice::NoError)
            return m_file.errorString().toStdString();
        return std::strerror(errno);
    }
    return "zip error " + std::to_string(code);
}

void BundleWriter::fail(std::string const& what, std::string const& reason)
{
    LOG(WARNING) << what << ": " << reason;
    m_failed = true;
    if (m_failure.isEmpty())
        m_failure = QString::fromStdString(reason);
}
