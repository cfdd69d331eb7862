// The model's archive unit. Every program that links it can rebuild each record of the model from its archive name.
// It registers the run-time records and the collections with the object factory, in the order below, before main
// starts, and then builds the drag-and-drop mime types; definitions within one unit are initialised in the order in
// which they appear. The records of the timeline, the composition, media, effects, transitions and titles register
// themselves next to their classes: including them here makes their registrations part of this unit as well.

#include "Capture/Audio.h"
#include "Composition/Marker.h"
#include "Composition/Object.h"
#include "Composition/Range.h"
#include "Connection/RawObject.h"
#include "Device/Output.h"
#include "EditorCollection/Container.h"
#include "Effect/Object.h"
#include "Media/Audio.h"
#include "Media/File.h"
#include "Media/Video.h"
#include "Model/StaticData.h"
#include "Overlay/Item.h"
#include "Overlay/Preset.h"
#include "Playback/Object.h"
#include "Preview/Object.h"
#include "State/ExportState.h"
#include "State/LoadState.h"
#include "State/Object.h"
#include "Stream/Object.h"
#include "Task/Object.h"
#include "Timeline/Clip.h"
#include "Timeline/ClipTiming.h"
#include "Timeline/Link.h"
#include "Timeline/Object.h"
#include "Transition/Object.h"
#include "Types/Pen.h"
#include "Types/Transform.h"

#include "Korrin/Proc/IStream.h"

namespace {

template <class Record> Serialize::Registrator registration()
{
    return Serialize::Registrator(Record::NameInArchive(), new typename Record::Creator);
}

using VideoStream = Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>;
using AudioStream = Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio>;

} // namespace

// The relation record registers itself in its own unit of the relation library. This reference to its registration
// keeps that unit in every program that links this one; it has external linkage so that no build drops it.
extern const void* const relationRegistration;
const void* const relationRegistration = &Connection::RawObject::s_registrator;

const Serialize::Registrator Device::Output<Media::Video>::s_registrator = registration<Output<Media::Video>>();
const Serialize::Registrator Device::Output<Media::Audio>::s_registrator = registration<Output<Media::Audio>>();
const Serialize::Registrator Playback::Object::s_registrator = registration<Playback::Object>();
const Serialize::Registrator Task::Object::s_registrator = registration<Task::Object>();
const Serialize::Registrator Capture::Audio::s_registrator = registration<Capture::Audio>();
template <>
const Serialize::Registrator State::Object<Timeline::Object>::s_registrator
    = registration<State::Object<Timeline::Object>>();
template <>
const Serialize::Registrator State::LoadState<Timeline::Object>::s_registrator
    = registration<State::LoadState<Timeline::Object>>();
template <>
const Serialize::Registrator State::ExportState<Timeline::Object>::s_registrator
    = registration<State::ExportState<Timeline::Object>>();
template <> const Serialize::Registrator AudioStream::s_registrator = registration<AudioStream>();
template <> const Serialize::Registrator VideoStream::s_registrator = registration<VideoStream>();
template <>
const Serialize::Registrator EditorCollection::Container<Transition::Object>::s_registrator
    = registration<EditorCollection::Container<Transition::Object>>();
template <>
const Serialize::Registrator EditorCollection::Container<Media::File>::s_registrator
    = registration<EditorCollection::Container<Media::File>>();
template <>
const Serialize::Registrator EditorCollection::Container<Overlay::Preset>::s_registrator
    = registration<EditorCollection::Container<Overlay::Preset>>();
template <>
const Serialize::Registrator Preview::Object<Transition::Object>::s_registrator
    = registration<Preview::Object<Transition::Object>>();
template <>
const Serialize::Registrator Preview::Object<Overlay::Preset>::s_registrator
    = registration<Preview::Object<Overlay::Preset>>();

const Types::String StaticData::transitionMimeType(QStringLiteral("x-application/TransitionObject-serialized"));
const Types::String StaticData::overlayMimeType(QStringLiteral("x-application/OverlayPreset-serialized"));
