// The neighbours of the composition controller and its providers, as the program has them: the relation
// synchronizer, a builder that owns ranges and formats and adds compositions by request (as the timeline does), the
// relations that bind ranges to sources and transitions, and consumers of composed streams.
#pragma once

#include "logic/Composition/Controller.h"
#include "logic/StreamViews.h"
#include "logic/Timeline/Relation.h"

#include "Composition/View.h"
#include "Connection/Synchronizer.h"
#include "Media/Source.h"
#include "Media/View.h"
#include "Transition/Object.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CompositionTest {

// Keeps the storage of compositions, ranges and formats; owns ranges and formats in the message sense and hands
// compositions to their owner by request.
class Builder : protected Composition::CompositionView,
                protected Composition::RangeView,
                protected Media::View<Media::Video>,
                protected Media::View<Media::Audio>
{
public:
    Builder()
        : Message::Details::Agent("Builder", false)
    { }
    ~Builder() override
    {
        for (auto& composition : compositions) {
            if (Message::View<Composition::Object>::isObserved(composition.get()))
                Message::View<Composition::Object>::doRemove(composition.get());
        }
        for (auto& range : ranges)
            Message::View<Composition::Range>::doRemove(range.get());
        for (auto& video : videos)
            Message::View<Media::Video>::doRemove(video.get());
        for (auto& audio : audios)
            Message::View<Media::Audio>::doRemove(audio.get());
    }

    Composition::Range* range(long long from, long long to, int level)
    {
        auto range = std::make_unique<Composition::Range>();
        range->from = from;
        range->to = to;
        range->level = level;
        Message::View<Composition::Range>::doAdd(range.get(), true);
        ranges.push_back(std::move(range));
        return ranges.back().get();
    }
    Media::Video* video(int width = 160, int height = 120)
    {
        auto video = std::make_unique<Media::Video>();
        video->width = width;
        video->height = height;
        Message::View<Media::Video>::doAdd(video.get(), true);
        videos.push_back(std::move(video));
        return videos.back().get();
    }
    Media::Audio* audio()
    {
        auto audio = std::make_unique<Media::Audio>();
        Message::View<Media::Audio>::doAdd(audio.get(), true);
        audios.push_back(std::move(audio));
        return audios.back().get();
    }

    // A composition of the given extent, with its whole range, handed to its owner by request.
    Composition::Object* composition(long long length, const Media::Video* video, const Media::Audio* audio,
        const std::vector<Composition::Range*>& members = {})
    {
        auto composition = std::make_unique<Composition::Object>();
        Composition::Range* whole = range(0, length, 0);
        composition->range = whole;
        composition->ranges.insert(whole);
        for (Composition::Range* member : members)
            composition->ranges.insert(member);
        composition->video = video;
        composition->audio = audio;
        if (video)
            composition->videos.insert(video);
        if (audio)
            composition->audios.insert(audio);
        for (const Composition::Range* member : composition->ranges)
            const_cast<Composition::Range*>(member)->parent = composition.get();
        Message::View<Composition::Object>::doAdd(composition.get(), false);
        compositions.push_back(std::move(composition));
        return compositions.back().get();
    }

    void edit(const Composition::Object* composition, const std::function<void(Composition::Object&)>& edit)
    {
        auto chain = Message::View<Composition::Object>::change(composition);
        edit(*chain.value);
        for (const Composition::Range* member : chain.value->ranges)
            const_cast<Composition::Range*>(member)->parent = composition;
    }
    void edit(const Composition::Range* range, const std::function<void(Composition::Range&)>& edit)
    {
        auto chain = Message::View<Composition::Range>::change(range);
        edit(*chain.value);
    }
    void edit(const Media::Video* video, const std::function<void(Media::Video&)>& edit)
    {
        auto chain = Message::View<Media::Video>::change(video);
        edit(*chain.value);
    }
    void edit(const Media::Audio* audio, const std::function<void(Media::Audio&)>& edit)
    {
        auto chain = Message::View<Media::Audio>::change(audio);
        edit(*chain.value);
    }
    void remove(const Composition::Object* composition) { Message::View<Composition::Object>::doRemove(composition); }
    // Withdraws the range and deletes it.
    void destroy(const Composition::Range* range)
    {
        Message::View<Composition::Range>::doRemove(range);
        ranges.erase(
            std::find_if(ranges.begin(), ranges.end(), [range](const auto& held) { return held.get() == range; }));
    }
    bool isOwnedElsewhere(const Composition::Object* composition) const
    {
        return Message::View<Composition::Object>::isObserved(composition)
            && !Message::View<Composition::Object>::isOwned(composition);
    }

    std::vector<std::unique_ptr<Composition::Object>> compositions;
    std::vector<std::unique_ptr<Composition::Range>> ranges;
    std::vector<std::unique_ptr<Media::Video>> videos;
    std::vector<std::unique_ptr<Media::Audio>> audios;
};

// The clip side of a range's relations, as the timeline's clip engines keep them.
struct ClipRelations
{
    ClipRelations()
        : videoSources("ClipEngine")
        , audioSources("ClipEngine")
        , transitions("ClipEngine")
    { }
    void bind(const Composition::Range* range, const Media::Source<Media::Video>* source)
    {
        videoSources.addConnection(range, source);
    }
    void bind(const Composition::Range* range, const Media::Source<Media::Audio>* source)
    {
        audioSources.addConnection(range, source);
    }
    void attach(const Composition::Range* range, const Transition::Object* transition)
    {
        auto chain = transitions.removeConnection(range);
        if (transition)
            chain.value->src2tgt[range].insert(transition);
    }

    Timeline::Relation<Composition::Range, Media::Source<Media::Video>> videoSources;
    Timeline::Relation<Composition::Range, Media::Source<Media::Audio>> audioSources;
    Timeline::Relation<Composition::Range, Transition::Object> transitions;
};

// A consumer of composed streams: adds its records by request and counts what their owner does to them. With
// `rearm`, it hands every record that turns unavailable back as available at once, so that each scheduling of the
// record's engine shows as one `unavailable` entry.
template <class M, class I> class Consumer : public Stream::View<M, I>
{
public:
    using Record = Stream::Object<M, I>;

    explicit Consumer(std::string name, std::vector<std::string>* journal = nullptr)
        : Message::Details::Agent("Consumer", false)
        , name(std::move(name))
        , journal(journal)
    { }
    ~Consumer() override
    {
        for (auto& record : records) {
            if (this->streamIsObserved(record.get()))
                this->doRemove(record.get());
        }
    }

    Record* add(const M* source)
    {
        auto record = std::make_unique<Record>();
        record->source = source;
        this->doAdd(record.get(), false);
        records.push_back(std::move(record));
        return records.back().get();
    }
    void edit(const Record* record, const std::function<void(Record&)>& edit)
    {
        auto chain = this->streamChange(record);
        edit(*chain.value);
    }
    void remove(const Record* record) { this->doRemove(record); }
    bool isTaken(const Record* record) const { return this->streamIsObserved(record) && !this->streamIsOwned(record); }

    bool rearm = false;
    int unavailable = 0;
    int changes = 0;
    std::vector<std::unique_ptr<Record>> records;

protected:
    void streamChanged(const Record*) override { ++changes; }
    void isAvailable(const Record* record, bool on) override
    {
        if (on)
            return;
        ++unavailable;
        if (journal)
            journal->push_back(name);
        if (rearm)
            edit(record, [](Record& r) { r.isAvailable = true; });
    }

private:
    std::string name;
    std::vector<std::string>* journal;
};

using VideoConsumer = Consumer<Media::Video, Korrin::Proc::IStreamVideo>;
using AudioConsumer = Consumer<Media::Audio, Korrin::Proc::IStreamAudio>;

// Runs the event loop until `done` holds or `timeoutMs` passes; the timers of the controller and providers fire.
inline bool runUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return done();
}

// Runs the event loop for a while: long enough for a 10 ms scheduler to fire, on a loaded machine too.
inline void settle(int ms = 60)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
}

} // namespace CompositionTest
