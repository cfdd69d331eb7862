#pragma once

// Content hooks that keep an archive's pictures in memory, as a map from picture name to PNG bytes: undo data, the
// clipboard and deep copies use them. A null picture is named "Empty" here (the bundle file says "empty").

#include "serialize/IContentExtractor.h"
#include "serialize/IContentReceiver.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <map>

namespace Serialize {

class LocalContentReceiver final : public IContentReceiver
{
public:
    explicit LocalContentReceiver(QMap<QString, QByteArray>& images)
        : m_images(&images)
    { }
    // A picture met again keeps the name it got the first time; a new one is stored under a fresh braced UUID.
    QString const& PutImage(Types::Image const* image) override;

private:
    QMap<QString, QByteArray>* m_images;
    std::map<Types::Image const*, QString> m_names;
};

class LocalContentExtractor final : public IContentExtractor
{
public:
    explicit LocalContentExtractor(QMap<QString, QByteArray> const& images)
        : m_images(&images)
    { }
    // A new picture decoded from the map, or null for "Empty", an unknown name or bytes that are no PNG.
    Types::Image* GetImage(QString const& name) override;

private:
    QMap<QString, QByteArray> const* m_images;
};

// Encodes a picture as PNG with the default quality; a picture that fails to encode gives what the encoder wrote.
QByteArray EncodePng(Types::Image const& image);
// A new picture from PNG bytes, or null when they do not decode.
Types::Image* DecodePng(QByteArray const& bytes);

} // namespace Serialize
