// Media::Controller::StreamProvider: one per medium; keeps a track engine for every track format of an opened file
// and decodes the raw streams the file provider hands it in decoding tasks. Here are the engines' lifetimes and the
// decoding; handing decoded streams and thumbnails to stream records is built on these.
//
// Owns: its track engines (made when the file provider attaches a track, deleted when the track goes away and no
// record holds the engine) and, through them, the raw and decoded streams. GUI thread only.
#pragma once

#include "logic/Media/BaseProvider.h"

#include "Stream/Object.h"

#include <glog/logging.h>

#include <map>
#include <set>

namespace Media {

template <class M, class I> class Controller::StreamEngine
{
public:
    const M* source = nullptr; // null once detached
    std::set<boost::intrusive_ptr<Korrin::Proc::IStreamRaw>> rawStreams; // being decoded, one task each
    std::set<boost::intrusive_ptr<I>> spareStreams;
    std::set<boost::intrusive_ptr<I>> availableStreams;
    std::set<boost::intrusive_ptr<I>> usedStreams;
    std::map<long long, boost::intrusive_ptr<I>> previews;
    std::set<long long> requestedPreviews;
    std::set<const Stream::Object<M, I>*> consumers;
};

template <class M, class I> void clearObject(Controller::StreamEngine<M, I>& engine)
{
    engine.source = nullptr;
}

template <class M, class I, class Decoder, bool Previews>
class Controller::StreamProvider : public BaseProvider<Controller::StreamEngine<M, I>, M, Decoder>
{
    using Engine = Controller::StreamEngine<M, I>;
    using Base = BaseProvider<Engine, M, Decoder>;

public:
    explicit StreamProvider(Controller& controller)
        : Base(controller)
    { }
    ~StreamProvider() override
    {
        const std::map<Engine*, const M*> all = this->engines;
        for (const auto& entry : all)
            destroyEngine(entry.first);
    }

    // A track of an opened file: a new engine for its format.
    void startProvidingStreams(const M* format)
    {
        auto* engine = new Engine();
        engine->source = format;
        this->engines[engine] = format;
        this->objects[format] = engine;
    }

    // The track goes away: its decoders are cancelled; the engine goes once no record holds it.
    void detach(const M* format)
    {
        const auto found = this->objects.find(format);
        if (found == this->objects.end())
            return;
        Engine* engine = found->second;
        this->detachEngine(format);
        if (engine->consumers.empty())
            destroyEngine(engine);
    }

    // A raw stream of the track, from a re-opening of its file: decoded in a task of its own, unless nobody waits.
    void processRawStream(const M* format, boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw)
    {
        const auto found = this->objects.find(format);
        if (found == this->objects.end() || found->second->consumers.empty())
            return;
        Engine* engine = found->second;
        engine->rawStreams.insert(raw);
        this->run(engine, this->controller.prepareDecoder(raw, boost::intrusive_ptr<I>(), previewPositions(engine)));
    }

    // A decoding task ended: its stream becomes available, its thumbnails join the engine's.
    void finalize(Decoder* decoder)
    {
        const auto found = this->executors.find(decoder);
        if (found == this->executors.end())
            return;
        Engine* engine = found->second;
        Base::finalize(decoder);
        engine->rawStreams.erase(decoder->streamRaw());
        if constexpr (Previews) {
            for (long long position : decoder->previewPositions()) {
                if (engine->previews.count(position) == 0)
                    engine->previews[position] = decoder->streamPreview(position);
            }
        }
        if (boost::intrusive_ptr<I> decoded = decoder->streamDecoded())
            engine->availableStreams.insert(decoded); // a failed decoding is never published
    }

    std::size_t engineCount() const { return this->engines.size(); }

private:
    std::set<long long> previewPositions(Engine* engine)
    {
        std::set<long long> wanted;
        if constexpr (Previews) {
            std::set<long long> stale;
            for (const auto& entry : engine->previews)
                stale.insert(entry.first);
            for (const Stream::Object<M, I>* record : engine->consumers) {
                const long long time = record->previewTime;
                if (engine->previews.count(time) || engine->requestedPreviews.count(time)) {
                    stale.erase(time);
                } else {
                    wanted.insert(time);
                    engine->requestedPreviews.insert(time);
                }
            }
            for (long long time : stale) {
                engine->previews.erase(time);
                engine->requestedPreviews.erase(time);
            }
        }
        return wanted;
    }

    void destroyEngine(Engine* engine)
    {
        this->engines.erase(engine);
        delete engine;
    }
};

} // namespace Media
