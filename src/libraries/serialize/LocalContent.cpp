#include "serialize/LocalContent.h"

#include "Types/Image.h"

#include <QBuffer>
#include <QCache>
#include <QMutex>
#include <QMutexLocker>
#include <QUuid>

namespace Serialize {

namespace {

// The PNG bytes of the pictures encoded lately, under the key of their pixels: a copy of a picture shares its key,
// any change of the pixels gives the picture a new one, and no key is given twice. Saving a project again encodes
// only the pictures that changed since. Bounded by the bytes it holds.
class EncodedPictures
{
public:
    QByteArray encode(Types::Image const& image)
    {
        qint64 const key = image.cacheKey();
        QMutexLocker lock(&m_mutex);
        if (QByteArray const* known = m_bytes.object(key))
            return *known;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG", -1);
        if (key)
            m_bytes.insert(key, new QByteArray(bytes), bytes.size());
        return bytes;
    }

private:
    QMutex m_mutex;
    QCache<qint64, QByteArray> m_bytes { 64 * 1024 * 1024 };
};

} // namespace

QByteArray EncodePng(Types::Image const& image)
{
    static EncodedPictures pictures;
    return pictures.encode(image);
}

Types::Image* DecodePng(QByteArray const& bytes)
{
    QPixmap picture;
    if (!picture.loadFromData(bytes, "PNG"))
        return nullptr;
    return new Types::Image(picture);
}

QString const& LocalContentReceiver::PutImage(Types::Image const* image)
{
    auto const known = m_names.find(image);
    if (known != m_names.end())
        return known->second;
    QString name = QStringLiteral("Empty");
    if (image) {
        name = QUuid::createUuid().toString();
        if (m_pictures)
            m_pictures->insert(name, *image);
        else
            m_images->insert(name, EncodePng(*image));
    }
    return m_names.emplace(image, name).first->second;
}

Types::Image* LocalContentExtractor::GetImage(QString const& name)
{
    if (name == QLatin1String("Empty"))
        return nullptr;
    if (m_pictures) {
        auto const picture = m_pictures->constFind(name);
        if (picture != m_pictures->constEnd())
            return new Types::Image(*picture);
    }
    auto const found = m_images->constFind(name);
    return found == m_images->constEnd() ? nullptr : DecodePng(*found);
}

IContentReceiver::~IContentReceiver() = default;
bool IContentExtractor::AdmitPictures(QStringList const&)
{
    return true;
}

IContentExtractor::~IContentExtractor() = default;

} // namespace Serialize
