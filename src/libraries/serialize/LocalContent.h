#pragma once

// Content hooks that keep an archive's pictures in memory, as a map from picture name to PNG bytes: undo data, the
// clipboard and deep copies use them. A null picture is named "Empty" here (the bundle file says "empty").

#include "serialize/IContentExtractor.h"
#include "serialize/IContentReceiver.h"

#include "Types/Image.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <map>

namespace Serialize {

// The pictures of an in-memory archive as pictures, under the names the archive gives them. A copy of a picture shares
// its pixels: an archive read many times over (the clipboard's) hands every read the same pixels.
using Pictures = QMap<QString, Types::Image>;

class LocalContentReceiver final : public IContentReceiver
{
public:
    // With `pictures`, each picture is kept there as it is, under its name, and not encoded into `images`.
    explicit LocalContentReceiver(QMap<QString, QByteArray>& images, Pictures* pictures = nullptr)
        : m_images(&images)
        , m_pictures(pictures)
    { }
    // A picture met again keeps the name it got the first time; a new one is stored under a fresh braced UUID.
    QString const& PutImage(Types::Image const* image) override;

private:
    QMap<QString, QByteArray>* m_images;
    Pictures* m_pictures;
    std::map<Types::Image const*, QString> m_names;
};

class LocalContentExtractor final : public IContentExtractor
{
public:
    // With `pictures`, a name found there is read as that picture, sharing its pixels, instead of being decoded.
    explicit LocalContentExtractor(QMap<QString, QByteArray> const& images, Pictures const* pictures = nullptr)
        : m_images(&images)
        , m_pictures(pictures)
    { }
    // A new picture: a copy of the one under its name in the pictures, else decoded from the map; null for "Empty",
    // an unknown name or bytes that are no PNG.
    Types::Image* GetImage(QString const& name) override;

private:
    QMap<QString, QByteArray> const* m_images;
    Pictures const* m_pictures;
};

// Encodes a picture as PNG with the default quality; a picture that fails to encode gives what the encoder wrote.
QByteArray EncodePng(Types::Image const& image);
// A new picture from PNG bytes, or null when they do not decode.
Types::Image* DecodePng(QByteArray const& bytes);

} // namespace Serialize
