// The archive walks of the model's records (Serialize, Deserialize and Logging), each compiled here once instead of in
// every file that makes a record.

#include "Capture/Audio.h"
#include "Capture/CountDown.h"
#include "Composition/Marker.h"
#include "Composition/Object.h"
#include "Composition/Range.h"
#include "Device/Output.h"
#include "EditorCollection/Container.h"
#include "Effect/AutoEnhance.h"
#include "Effect/Object.h"
#include "Media/Audio.h"
#include "Media/File.h"
#include "Media/Video.h"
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

// Emits the archive code of the model's records along two routes: the macro takes record classes
// one at a time, while the collection, preview, state and stream templates are instantiated
// explicitly for each argument in use. The s_registrator objects of those template records are
// defined in ArchiveUnit.cpp, so a new record of this kind needs a line there as well as here.
SPLICERLY_DEFINE_ARCHIVED(Capture::Audio)
SPLICERLY_DEFINE_ARCHIVED(Capture::CountDown)
SPLICERLY_DEFINE_ARCHIVED(Composition::Marker)
SPLICERLY_DEFINE_ARCHIVED(Composition::Object)
SPLICERLY_DEFINE_ARCHIVED(Composition::Range)
SPLICERLY_DEFINE_ARCHIVED(Device::Output<Media::Video>)
SPLICERLY_DEFINE_ARCHIVED(Device::Output<Media::Audio>)
SPLICERLY_DEFINE_ARCHIVED(Effect::AutoEnhance)
SPLICERLY_DEFINE_ARCHIVED(Effect::Object)
SPLICERLY_DEFINE_ARCHIVED(Media::Audio)
SPLICERLY_DEFINE_ARCHIVED(Media::File)
SPLICERLY_DEFINE_ARCHIVED(Media::File::Track)
SPLICERLY_DEFINE_ARCHIVED(Media::File::Track::Video)
SPLICERLY_DEFINE_ARCHIVED(Media::File::Track::Audio)
SPLICERLY_DEFINE_ARCHIVED(Media::Video)
SPLICERLY_DEFINE_ARCHIVED(Overlay::Item)
SPLICERLY_DEFINE_ARCHIVED(Overlay::Preset)
SPLICERLY_DEFINE_ARCHIVED(Playback::Object)
SPLICERLY_DEFINE_ARCHIVED(Task::Object)
SPLICERLY_DEFINE_ARCHIVED(Timeline::Clip)
SPLICERLY_DEFINE_ARCHIVED(Timeline::ClipTiming)
SPLICERLY_DEFINE_ARCHIVED(Timeline::Link)
SPLICERLY_DEFINE_ARCHIVED(Timeline::Object)
SPLICERLY_DEFINE_ARCHIVED(Transition::Object)
SPLICERLY_DEFINE_ARCHIVED(Types::Pen)
SPLICERLY_DEFINE_ARCHIVED(Types::Transform)

template class EditorCollection::Container<Transition::Object>;
// An explicit instantiation compiles the class's members even if nobody calls them, so each one
// must be valid for the argument given, whose full definition has to be included above. The
// language allows one such definition per program; repeating a line in another unit breaks that
// rule.
template class EditorCollection::Container<Overlay::Preset>;
template class EditorCollection::Container<Media::File>;
template class Preview::Object<Transition::Object>;
template class Preview::Object<Overlay::Preset>;
template class State::Object<Timeline::Object>;
template class State::LoadState<Timeline::Object>;
template class State::ExportState<Timeline::Object>;
// The format and the stream interface together name the class. These pairs must match the
// VideoStream and AudioStream aliases in ArchiveUnit.cpp: pairing Media::Video with IStreamAudio
// would make a third, unregistered class.
template class Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>;
template class Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio>;
