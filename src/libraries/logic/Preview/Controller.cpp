/*
 * Each preview record gets an engine that builds a composition around its sample files and
 * withdraws it again. init announces the fixed parts and sends the files off; fileOpened adds one
 * range for each sample as the answers arrive, in whatever order. changeRequested then decides,
 * through isComplete, whether the record may show the composition. The engine's destructor does
 * the whole teardown, whether it is reached by a remove request or from the controller's
 * destructor.
 */
#include "logic/Preview/Controller.h"

#include <glog/logging.h>

#include <algorithm>

namespace Preview {

namespace {

const char* const AgentName = "PreviewController";
// Each sample starts this much after the one before it and ends this much after it.
const long long SampleStep = 40;
const int PreviewWidth = 800;
const int PreviewHeight = 450;

} // namespace

template <class T>
Controller<T>::Controller()
    : Message::Details::Agent(AgentName, true)
{
    this->ownAllNewObjects(true);
}

template <class T> Controller<T>::~Controller()
{
    // The map is emptied before the deletes, so engines() does not list an engine that is being
    // torn down here.
    const auto left = running;
    running.clear();
    for (Engine* engine : left)
        delete engine;
}

template <class T> void Controller<T>::addRequested(Object<T>* object)
{
    if (object->files.empty()) {
        LOG(WARNING) << AgentName << ": a preview without sample files shows nothing";
        return;
    }
    auto* engine = new Engine(*this);
    // Listed before init, so whatever init sets off already finds the engine in engines().
    running.insert(object, engine);
    engine->init(object);
}

template <class T>
Controller<T>::Engine::Engine(Controller& controller)
    : Message::Details::Agent(AgentName, false)
    , controller(controller)
    , pictures(AgentName)
    , targets(AgentName)
{ }

template <class T> void Controller<T>::Engine::init(Object<T>* record)
{
    object = record;

    // This range spans the full duration and is the extra one that isComplete counts: three
    // samples need four ranges.
    auto* whole = new Composition::Range;
    whole->to = record->duration;
    Message::View<Composition::Range>::doAdd(whole, true);
    ranges.push_back(whole);

    auto* audio = new Media::Audio;
    Message::View<Media::Audio>::doAdd(audio, true);
    audios.push_back(audio);

    auto* video = new Media::Video;
    video->width = PreviewWidth;
    video->height = PreviewHeight;
    Message::View<Media::Video>::doAdd(video, true);
    videos.push_back(video);

    built = new Composition::Object;
    // The fields can be filled directly because the composition has not been announced yet; once
    // it has, fileOpened goes through a change chain instead.
    built->ranges = { whole };
    built->range = whole;
    built->videos = { video };
    built->video = video;
    built->audios = { audio };
    built->audio = audio;
    Message::View<Composition::Object>::doAdd(built, false);

    // Cleared before the record is announced, so that nobody sees a composition that still lacks
    // its samples.
    record->composition = nullptr;
    for (const Media::File* sample : record->files) {
        auto* file = const_cast<Media::File*>(sample); // handed over new, to be passed on to the media controller
        file->isOpening = true;
        this->fileAdd(file);
    }
    Message::View<Object<T>>::doAdd(record, true);
}

template <class T> void Controller<T>::Engine::fileOpened(const Media::File* file)
{
    const auto& files = object->files;
    const auto found = std::find(files.begin(), files.end(), file);
    // Files of other previews are ignored, and so is a second report of the same file, which would
    // add another range and upset the count in isComplete.
    if (found == files.end() || sources.contains(file))
        return;
    // The index is the sample's place in the record, not its turn in opening, so a late answer
    // still gets its proper range.
    const long long i = found - files.begin();
    const long long n = static_cast<long long>(files.size());
    const long long from = SampleStep * i;
    // For three samples and a duration of 1000 the ranges are [0, 920), [40, 960) and [80, 1000).
    const long long to = object->duration - SampleStep * (n - 1 - i);

    auto* source = new Media::Source<Media::Video>;
    // A file without a composition leaves the source null, yet its range is still added and
    // counted.
    source->source = file->composition ? file->composition->video : nullptr;
    source->from = from;
    source->to = to;
    sources.insert(file, source);

    auto* range = new Composition::Range;
    range->parent = built;
    range->from = from;
    range->to = to;
    Message::View<Composition::Range>::doAdd(range, true);
    ranges.push_back(range);
    {
        auto chain = Message::View<Composition::Object>::change(built);
        chain.value->ranges.insert(range);
    }
    pictures.addConnection(range, source);
    // Sample 0 may be the last to open, so isComplete checks this pointer as well.
    if (i == 0)
        first = range;
}

template <class T> void Controller<T>::Engine::fileFailed(const Media::File* file)
{
    // The path is a pointer that may be null; the message then ends with an empty path.
    LOG(ERROR) << "Preview image loading failed. Path: " << (file->path ? file->path->toStdString() : std::string());
}

template <class T> bool Controller<T>::Engine::isComplete(const Object<T>& record) const
{
    const bool opened = std::all_of(
        record.files.begin(), record.files.end(), [](const Media::File* file) { return file && file->isOpened; });
    // The files' flags alone do not show that fileOpened has run in this engine; the number of
    // ranges, one per sample plus the whole range, does.
    return opened && built && built->ranges.size() == record.files.size() + 1 && first;
}

template <class T> void Controller<T>::Engine::changeRequested(Object<T>* owned, Object<T>* value)
{
    // Whatever composition the requester put into the value is overwritten in all three branches.
    if (!value->target) {
        value->composition = nullptr;
    } else if (isComplete(*owned)) {
        {
            // The previous target's connection is taken away and the new one entered through the
            // same chain, so the first range does not collect targets from earlier requests.
            auto chain = targets.removeConnection(first);
            chain.value->src2tgt[first].insert(value->target);
        }
        if (built->marker) {
            auto chain = Message::View<Composition::Marker>::change(built->marker);
            // A preview starts from its beginning, so a marker left further on by the last showing
            // goes back to 0.
            chain.value->position = 0;
            chain.value->user = false;
        }
        value->composition = built;
    } else {
        value->composition = nullptr;
    }
    Preview::View<T>::changeRequested(owned, value);
}

template <class T> void Controller<T>::Engine::removeRequested(Object<T>*)
{
    // Leaves the map first, or the controller's destructor would delete the engine a second time.
    // No member may be touched after the delete.
    controller.running.remove(object);
    delete this;
}

template <class T> Controller<T>::Engine::~Engine()
{
    // Without init there is no record and nothing was built.
    if (!object)
        return;
    Message::View<Object<T>>::doRemove(object);

    {
        // Assigning an empty object drops the composition's pointers to its ranges and formats
        // before these are deleted below.
        auto chain = Message::View<Composition::Object>::change(built);
        *chain.value = Composition::Object();
    }
    for (Composition::Range* range : ranges) {
        Message::View<Composition::Range>::doRemove(range);
        delete range;
    }
    for (Media::Video* video : videos) {
        Message::View<Media::Video>::doRemove(video);
        delete video;
    }
    for (Media::Audio* audio : audios) {
        Message::View<Media::Audio>::doRemove(audio);
        delete audio;
    }
    Message::View<Composition::Object>::doRemove(built);
    delete built;
    for (const Media::File* file : object->files)
        Message::View<Media::File>::doRemove(file);
    // The sources were created here and not added through a view, so there is no removal to
    // announce for them.
    for (Media::Source<Media::Video>* source : sources)
        delete source;
}

// The template bodies are in this source file, so a further type needs its line here and its
// extern declaration in the header, or it will not link.
template class Controller<Transition::Object>;
template class Controller<Overlay::Preset>;

} // namespace Preview
