#include "serialize/LocalContent.h"

#include "Types/Image.h"

#include <QBuffer>
#include <QUuid>

namespace Serialize {

QByteArray EncodePng(Types::Image const& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", -1);
    return bytes;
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
        m_images->insert(name, EncodePng(*image));
    }
    return m_names.emplace(image, name).first->second;
}

Types::Image* LocalContentExtractor::GetImage(QString const& name)
{
    if (name == QLatin1String("Empty"))
        return nullptr;
    auto const found = m_images->constFind(name);
    return found == m_images->constEnd() ? nullptr : DecodePng(*found);
}

IContentReceiver::~IContentReceiver() = default;
IContentExtractor::~IContentExtractor() = default;

} // namespace Serialize
