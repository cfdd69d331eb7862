#pragma once

// The archive bytes under which a transition or a title preset travels in drag and drop. Any program on the desktop
// can offer data under these mime types, so reading them is guarded: only exactly one record of the expected class is
// accepted, and everything else the data describes is dropped.

#include <QByteArray>

#include <memory>

class QMimeData;

namespace Serialize {
class ISerializable;
}
namespace Transition {
class Object;
}
namespace Overlay {
class Preset;
}

namespace DragData {

// Larger data is refused unread: one transition or title preset, SVG items included, is far smaller.
constexpr int maxSize = 16 * 1024 * 1024;

// The XML archive of one record, as a collection panel puts it under the record's mime type when a drag starts.
QByteArray write(const Serialize::ISerializable& record);

// The record that `data` carries under T::mimeType (StaticData::transitionMimeType for Transition::Object,
// StaticData::overlayMimeType for Overlay::Preset), rebuilt as its own class (a transition kind stays that kind).
// Null, and nothing thrown, when the type is absent, the data is larger than maxSize, is no readable archive,
// refers to a picture, or its root is not a T.
template <class T> std::unique_ptr<T> read(const QMimeData& data);

extern template std::unique_ptr<Transition::Object> read<Transition::Object>(const QMimeData&);
extern template std::unique_ptr<Overlay::Preset> read<Overlay::Preset>(const QMimeData&);

} // namespace DragData
