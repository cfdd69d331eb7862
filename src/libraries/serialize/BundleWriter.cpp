#include "serialize/BundleWriter.h"

#include "serialize/BundleStrings.h"
#include "serialize/LocalContent.h"

#include "Types/Image.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <QXmlStreamWriter>

#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <glog/logging.h>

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

} // namespace

BundleWriter::BundleWriter(QString const& path)
    : m_path(path)
    , m_file(path)
    , m_zip(&m_file)
{
    // The zip must not close the save file itself: only Commit() decides whether it replaces the target.
    m_zip.setAutoClose(false);
    QString const folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        LOG(WARNING) << "Cannot create the folder " << folder.toStdString();
        m_failed = true;
    } else if (!m_file.open(QIODevice::WriteOnly)) {
        LOG(WARNING) << "Cannot write " << path.toStdString() << ": " << m_file.errorString().toStdString();
        m_failed = true;
    } else if (!m_zip.open(QuaZip::mdCreate)) {
        LOG(WARNING) << "Cannot create the zip " << path.toStdString() << ": " << zipError(m_zip.getZipError());
        m_failed = true;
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
    if (m_failed)
        return false;
    QuaZipFile entry(&m_zip);
    bool const written = entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED,
                             Z_DEFAULT_COMPRESSION, false, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY)
        && entry.write(bytes) == bytes.size();
    entry.close();
    if (!written || entry.getZipError() != ZIP_OK) {
        LOG(WARNING) << "Cannot write " << name.toStdString() << " into " << m_path.toStdString() << ": "
                     << zipError(entry.getZipError());
        m_failed = true;
    }
    return !m_failed;
}

QString const& BundleWriter::PutImage(Types::Image const* image)
{
    auto const known = m_names.find(image);
    if (known != m_names.end())
        return known->second;
    QString name = StringHolder::Get().emptyImage;
    if (image) {
        name = QStringLiteral("images/") + QUuid::createUuid().toString() + QStringLiteral(".png");
        AddContent(name, Serialize::EncodePng(*image));
    }
    return m_names.emplace(image, name).first->second;
}

bool BundleWriter::Commit()
{
    if (!m_failed) {
        m_zip.close();
        if (m_zip.getZipError() != ZIP_OK) {
            LOG(WARNING) << "Cannot finish the zip " << m_path.toStdString() << ": " << zipError(m_zip.getZipError());
            m_failed = true;
        }
    }
    if (m_failed)
        return false;
    m_committed = m_file.commit();
    if (!m_committed) {
        LOG(WARNING) << "Cannot replace " << m_path.toStdString() << ": " << m_file.errorString().toStdString();
        return false;
    }
    QString const folder = QFileInfo(m_path).absolutePath();
    if (!syncFolder(folder)) {
        // The new file is in place but may not survive a power loss: the caller keeps its other copies.
        LOG(WARNING) << "Cannot sync the folder " << folder.toStdString() << ": " << std::strerror(errno);
        return false;
    }
    return true;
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
