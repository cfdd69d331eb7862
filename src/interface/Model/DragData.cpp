#include "Model/DragData.h"

#include "Overlay/Preset.h"
#include "Transition/Object.h"

#include "serialize/IContentExtractor.h"
#include "serialize/ISerializer.h"
#include "serialize/LocalContent.h"
#include "serialize/ObjectStorage.h"
#include "serialize/XmlArchive.h"

#include <QMimeData>

#include <glog/logging.h>

#include <stdexcept>

namespace DragData {

namespace {

// Dragged records hold no pictures; a picture in drag data comes from somewhere else and ends the read.
class NoPictures final : public Serialize::IContentExtractor
{
public:
    Types::Image* GetImage(const QString&) override { throw std::runtime_error("drag data may not refer to pictures"); }
};

} // namespace

QByteArray write(const Serialize::ISerializable& record)
{
    QByteArray bytes;
    QMap<QString, QByteArray> pictures;
    Serialize::LocalContentReceiver receiver(pictures);
    {
        const std::unique_ptr<Serialize::IFormatter> formatter(Serialize::MakeFormatter(bytes, receiver));
        const std::unique_ptr<Serialize::ISerializer> writer(Serialize::ISerializer::MakeSerializer(*formatter));
        const Serialize::ISerializable* root = &record; // a root is written by pointer
        (*writer) & root;
    }
    return bytes;
}

template <class T> std::unique_ptr<T> read(const QMimeData& data)
{
    const QString& type = T::mimeType;
    if (!data.hasFormat(type))
        return nullptr;
    const QByteArray bytes = data.data(type);
    if (bytes.size() > maxSize) {
        LOG(WARNING) << "Refused " << bytes.size() << " bytes of drag data under " << type.toStdString()
                     << ": larger than " << maxSize;
        return nullptr;
    }
    NoPictures extractor;
    // The accepted classes hold no strings, so nothing of the storage outlives the read.
    Serialize::ObjectStorage storage;
    std::unique_ptr<T> record(Serialize::ReadArchiveAs<T>(bytes, extractor, storage));
    if (!record)
        LOG(WARNING) << "Refused drag data under " << type.toStdString() << ": not one readable record of its type";
    return record;
}

template std::unique_ptr<Transition::Object> read<Transition::Object>(const QMimeData&);
template std::unique_ptr<Overlay::Preset> read<Overlay::Preset>(const QMimeData&);

} // namespace DragData
