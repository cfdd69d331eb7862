// The playback controller's two inputs, each as a pair of consumers (one for video, one for audio):
//  - StreamConsumer<M, I> asks the composition's stream provider for the composed stream of a playback's medium, one
//    stream record per engine, takes the stream for the player and gives it back, and marks the engine dirty
//    whenever the record gets a new version or changes its availability;
//  - RenderConsumer<O, R> follows every preview output record of its medium and the relation from each output to the
//    real renderer of its device, and tells the controller which real renderer belongs to which engine.
// They find engines through the controller; a playback object the controller does not own is ignored. GUI thread
// only.
#pragma once

#include "logic/Playback/Controller.h"
#include "logic/StreamViews.h"

#include "Connection/View.h"
#include "Device/Output.h"
#include "Device/View.h"

#include <map>

namespace Playback {

template <class M, class I> class Controller::StreamConsumer : public Stream::View<M, I>
{
public:
    using Record = Stream::Object<M, I>;

    explicit StreamConsumer(Controller& controller);
    // Frees the records without sending anything: every engine is cleaned up by now.
    ~StreamConsumer() override;

    // Requests the stream of `media` for the engine.
    void observe(Engine* engine, const M* media);
    // The stream to hand to the player (taken into use), or null when the provider did not give it.
    boost::intrusive_ptr<I> useStream(Engine* engine);
    // The player no longer reads the stream.
    void releaseStream(Engine* engine);
    bool isStreamAvailable(Engine* engine);
    // Drops the engine's record.
    void forget(Engine* engine);

    // The engine's record, or null; for tests.
    const Record* recordOf(Engine* engine) const;

protected:
    void versionChanged(const Record* record) override;
    void isAvailable(const Record* record, bool available) override;
    using Stream::View<M, I>::versionChanged;
    using Stream::View<M, I>::isAvailable;

private:
    // A new version or availability: the engine hands the player the stream again.
    void renewed(const Record* record);

    Controller& controller;
    std::map<Engine*, Record> records; // node-based: a record stays in place while the provider knows it
    std::map<const Record*, Engine*> recordEngines;
};

template <class O, class R> class Controller::RenderConsumer : public Device::View<O>, public Connection::View<O, R>
{
public:
    explicit RenderConsumer(Controller& controller);
    ~RenderConsumer() override;

    // The real renderer of this medium for the engine; null when there is none.
    R* rendererOf(Engine* engine) const;
    // The engine is gone.
    void forget(Engine* engine) { renderers.erase(engine); }

protected:
    void outputAdded(const O* output) override;
    void outputRemoved(const O* output) override;
    void outputChanged(const O* output, const O* old) override;
    void connectionAdded(const O* output, const R* renderer) override;
    void connectionRemoved(const O* output, const R* renderer) override;
    using Device::View<O>::outputAdded;
    using Device::View<O>::outputRemoved;
    using Device::View<O>::outputChanged;
    using Connection::View<O, R>::connectionAdded;
    using Connection::View<O, R>::connectionRemoved;

private:
    void detach(const Playback::Object* playback);

    Controller& controller;
    std::map<Engine*, R*> renderers;
};

} // namespace Playback
