#include "serialize/BundleReader.h"

#include "serialize/BundleStrings.h"
#include "serialize/LocalContent.h"
#include "serialize/XmlTree.h"

#include "Types/Image.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QSize>
#include <QStringList>
#include <QXmlStreamAttributes>
#include <QtEndian>

#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <glog/logging.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

// The size a PNG declares in its header chunk, which comes first: what decoding it allocates. Invalid for bytes that
// are no PNG, which no decoder takes.
QSize declaredPngSize(QByteArray const& head)
{
    static QByteArray const signature("\x89PNG\r\n\x1a\n", 8);
    if (head.size() < 24 || !head.startsWith(signature) || head.mid(12, 4) != "IHDR")
        return QSize();
    auto const number = [&head](int at) { return qFromBigEndian<quint32>(head.constData() + at); };
    quint32 const width = number(16);
    quint32 const height = number(20);
    if (width == 0 || height == 0 || width > quint32(std::numeric_limits<int>::max())
        || height > quint32(std::numeric_limits<int>::max()))
        return QSize();
    return QSize(int(width), int(height));
}

// The most a PNG entry of the declared size can hold (see StringHolder); for a size within the preview's sides.
qint64 pictureEntryBound(QSize const& size)
{
    StringHolder const& limits = StringHolder::Get();
    qint64 const filterBytes = 2 * qint64(size.height()) + 7; // one a row of each of the seven interlace passes
    qint64 const raw = limits.maxPictureBytesPerPixel * size.width() * size.height() + filterBytes;
    return raw + raw / 64 + limits.pictureChunkRoom;
}

std::string mebibytes(qint64 bytes)
{
    return std::to_string(bytes >> 20) + " MiB";
}

std::string sizeText(QSize const& size)
{
    return std::to_string(size.width()) + " x " + std::to_string(size.height());
}

} // namespace

BundleReader::BundleReader(QString const& path)
    : m_path(path)
    , m_file(path)
    , m_zip(path)
{
    // Where the file cannot be mapped (empty, too large for one array, a special file) the zip reads it by its path.
    if (!m_file.open(QIODevice::ReadOnly) || m_file.size() <= 0 || m_file.size() > std::numeric_limits<int>::max())
        return;
    const uchar* mapped = m_file.map(0, m_file.size());
    if (!mapped)
        return;
    m_mapped = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), int(m_file.size()));
    m_bytes.setBuffer(&m_mapped);
    // Unbuffered: the bytes are in memory already, and a buffer of the device would be refilled after every seek.
    if (!m_bytes.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    m_zip.setIoDevice(&m_bytes);
}

BundleReader::~BundleReader()
{
    m_zip.close();
}

bool BundleReader::openArchive() const
{
    if (m_zip.isOpen())
        return true;
    if (!m_zip.open(QuaZip::mdUnzip))
        return false;
    if (m_zip.getEntriesCount() > StringHolder::Get().maxEntries) {
        LOG(WARNING) << m_path.toStdString() << ": too many entries";
        m_limitExceeded = true;
        m_zip.close();
        return false;
    }
    return true;
}

bool BundleReader::GetContent(QString const& name, QByteArray& bytes, qint64 limit) const
{
    if (!openArchive() || !m_zip.setCurrentFile(name, QuaZip::csSensitive))
        return false;
    QuaZipFileInfo64 info;
    if (!m_zip.getCurrentFileInfo(&info))
        return false;
    // The header may lie about the size, so the reading itself stops at the limit too.
    if (info.uncompressedSize > quint64(limit)) {
        LOG(WARNING) << m_path.toStdString() << ": entry " << name.toStdString() << " unpacks to "
                     << info.uncompressedSize << " bytes, over its limit of " << limit << " bytes";
        m_limitExceeded = true;
        return false;
    }
    QuaZipFile entry(&m_zip);
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    // The entry unpacks straight into its bytes, sized as the header says plus one byte that shows a header that
    // understates; they grow, up to the limit, only when it did.
    QByteArray content;
    content.resize(int(std::min<quint64>(info.uncompressedSize, quint64(limit)) + 1));
    qint64 filled = 0;
    for (;;) {
        if (filled == content.size())
            content.resize(int(std::min(limit + 1, 2 * filled)));
        qint64 const read = entry.read(content.data() + filled, content.size() - filled);
        if (read < 0) {
            entry.close();
            return false;
        }
        if (read == 0)
            break;
        filled += read;
        if (filled > limit) {
            LOG(WARNING) << m_path.toStdString() << ": entry " << name.toStdString() << " unpacks beyond its limit of "
                         << limit << " bytes";
            m_limitExceeded = true;
            entry.close();
            return false;
        }
    }
    content.resize(int(filled));
    entry.close();
    if (entry.getZipError() != UNZ_OK)
        return false; // a damaged entry fails its checksum when it is closed
    bytes = content;
    return true;
}

QString BundleReader::ProjectAttribute(QString const& attribute) const
{
    StringHolder const& names = StringHolder::Get();
    QByteArray versions;
    if (!GetContent(names.versionsEntry, versions, names.maxVersionsSize))
        return QString();
    // Read by the project entry's own reader, within its bounds (a query engine has none: a deeply nested file cost
    // it seconds, and making one costs more than the whole read of a small bundle). The answer is the one of the
    // query string(/versions/project/attribute::NAME): the attribute of the first such element that has it.
    Serialize::XmlTree const tree = Serialize::XmlTree::ReadBounded(versions);
    if (tree.HasError() || tree.Name(Serialize::XmlTree::root) != names.versionsElement)
        return QString();
    for (int element = tree.FirstChild(Serialize::XmlTree::root); element != Serialize::XmlTree::none;
         element = tree.NextSibling(element)) {
        if (tree.Name(element) != names.projectElement)
            continue;
        QXmlStreamAttributes const attributes = tree.Attributes(element);
        if (attributes.hasAttribute(attribute))
            return attributes.value(attribute).toString();
    }
    return QString();
}

int BundleReader::GetVersion() const
{
    StringHolder const& names = StringHolder::Get();
    if (openArchive()) {
        QString const text = ProjectAttribute(names.versionAttribute);
        bool ok = false;
        int const version = text.toInt(&ok, 10);
        return ok ? version : names.unknownVersion;
    }
    if (m_limitExceeded)
        return names.unknownVersion;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return names.unknownVersion;
    QDataStream stream(&file);
    QString marker;
    stream >> marker;
    return stream.status() == QDataStream::Ok && marker == names.obsoleteMarker ? 1 : names.unknownVersion;
}

bool BundleReader::GetProjetContent(QByteArray& bytes) const
{
    StringHolder const& names = StringHolder::Get();
    QString const entry = ProjectAttribute(names.fileAttribute);
    return GetContent(entry, bytes, names.maxProjectSize);
}

bool BundleReader::refusePictures(QString const& name, std::string const& why)
{
    LOG(WARNING) << m_path.toStdString() << ": picture " << name.toStdString() << " refused: " << why;
    m_limitExceeded = true;
    m_admitted.clear();
    return false;
}

bool BundleReader::AdmitPictures(QStringList const& names)
{
    StringHolder const& limits = StringHolder::Get();
    QSet<QString> named(names.begin(), names.end());
    named.remove(limits.emptyImage);
    m_admitted.clear();
    m_picturesRead = 0;
    if (named.isEmpty() || !openArchive())
        return true; // nothing to decode
    // A zip may hold several entries of one name, and which of them a lookup by the name finds is the zip library's
    // affair: every entry of a name is weighed, and one over its bound drops the name. First from the directory
    // alone, then by the header each entry's bytes begin with. A dropped picture is never unpacked and reads as none:
    // its clip makes its picture again from its file.
    QSize const largest(limits.maxPictureSide, limits.maxPictureSide);
    qint64 const largestBound = pictureEntryBound(largest);
    QSet<QString> dropped;
    for (bool more = m_zip.goToFirstFile(); more; more = m_zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!named.contains(m_zip.getCurrentFileName()) || !m_zip.getCurrentFileInfo(&info))
            continue;
        if (info.uncompressedSize > quint64(largestBound)) {
            dropPicture(dropped, info.name,
                "it unpacks to " + std::to_string(info.uncompressedSize) + " bytes, over the limit of "
                    + std::to_string(largestBound) + " bytes a PNG of " + sizeText(largest)
                    + " pixels, a thumbnail's largest, can take");
        }
    }
    qint64 total = 0;
    for (bool more = m_zip.goToFirstFile(); more; more = m_zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!named.contains(m_zip.getCurrentFileName()) || dropped.contains(m_zip.getCurrentFileName())
            || !m_zip.getCurrentFileInfo(&info))
            continue;
        total += qint64(info.uncompressedSize);
        if (total > limits.maxPicturesSize)
            return refusePictures(info.name,
                "the pictures unpack to " + std::to_string(total) + " bytes or more, over the budget of "
                    + mebibytes(limits.maxPicturesSize) + " of a bundle's pictures");
    }
    for (bool more = m_zip.goToFirstFile(); more; more = m_zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!named.contains(m_zip.getCurrentFileName()) || dropped.contains(m_zip.getCurrentFileName())
            || !m_zip.getCurrentFileInfo(&info))
            continue; // nor can it be read
        QuaZipFile entry(&m_zip);
        QByteArray head;
        if (entry.open(QIODevice::ReadOnly)) {
            head = entry.read(24);
            entry.close();
        }
        QSize const size = declaredPngSize(head);
        if (!size.isValid())
            continue; // no PNG: never unpacked, it reads as no picture
        if (size.width() > largest.width() || size.height() > largest.height()) {
            dropPicture(dropped, info.name,
                "its header declares " + sizeText(size) + " pixels, larger than a thumbnail's limit of "
                    + sizeText(largest));
            continue;
        }
        qint64 const bound = pictureEntryBound(size);
        if (info.uncompressedSize > quint64(bound)) {
            dropPicture(dropped, info.name,
                "it unpacks to " + std::to_string(info.uncompressedSize) + " bytes, over the limit of "
                    + std::to_string(bound) + " bytes a PNG of " + sizeText(size) + " pixels can take");
            continue;
        }
        qint64& admitted = m_admitted[info.name];
        admitted = std::max(admitted, bound);
    }
    for (QString const& name : dropped)
        m_admitted.remove(name);
    return true;
}

void BundleReader::dropPicture(QSet<QString>& dropped, QString const& name, std::string const& why) const
{
    if (!dropped.contains(name))
        LOG(WARNING) << m_path.toStdString() << ": picture " << name.toStdString() << " dropped: " << why;
    dropped.insert(name);
}

Types::Image* BundleReader::GetImage(QString const& name)
{
    StringHolder const& names = StringHolder::Get();
    auto const admitted = m_admitted.constFind(name);
    if (name == names.emptyImage || admitted == m_admitted.constEnd())
        return nullptr;
    auto const decoded = m_pictures.constFind(name);
    if (decoded != m_pictures.constEnd())
        return decoded->isNull() ? nullptr : new Types::Image(*decoded);

    // The directory may understate what an entry unpacks to: the reading itself stops at the entry's limit, and at
    // what is left of the budget.
    qint64 const budgetLeft = names.maxPicturesSize - m_picturesRead;
    QByteArray bytes;
    bool const exceededBefore = std::exchange(m_limitExceeded, false);
    bool const read = GetContent(name, bytes, std::min(*admitted, budgetLeft));
    bool const exceeded = std::exchange(m_limitExceeded, exceededBefore);
    if (!read) {
        if (exceeded && *admitted > budgetLeft) {
            m_limitExceeded = true;
            throw std::length_error("picture entry " + name.toStdString() + " unpacks beyond the budget of "
                + mebibytes(names.maxPicturesSize) + " of a bundle's pictures");
        }
        if (exceeded) {
            // Beyond its own picture's bound: dropped as if the directory had told, what it unpacked counted.
            LOG(WARNING) << m_path.toStdString() << ": picture " << name.toStdString() << " dropped: it unpacks beyond "
                         << *admitted << " bytes, the limit of its picture";
            m_picturesRead += *admitted;
        }
        m_pictures.insert(name, QPixmap());
        return nullptr;
    }
    m_picturesRead += bytes.size();
    // Entries of equal bytes decode to equal pixels: they are decoded once and share them, as a picture named again
    // does. Each field still gets a picture of its own.
    QByteArray const digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    auto const same = m_contents.constFind(digest);
    Types::Image* image = nullptr;
    if (same == m_contents.constEnd()) {
        image = Serialize::DecodePng(bytes);
        m_contents.insert(digest, image ? QPixmap(*image) : QPixmap());
    } else if (!same->isNull()) {
        image = new Types::Image(*same);
    }
    m_pictures.insert(name, image ? QPixmap(*image) : QPixmap());
    return image;
}
