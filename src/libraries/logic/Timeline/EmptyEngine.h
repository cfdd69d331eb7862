// Timeline::Controller::EmptyEngine: the pool of blank composition ranges (black video, silence) that the
// composition engines put under titles on the video track and under the last video clip's closing transition.
//
// Owns: every blank range it makes (announced as added, deleted only with the engine) and one blank source per range
// handed out, bound to a blank descriptor of the blank-media provider. Every update takes all ranges back
// (flushRanges) and asks again, so objects and descriptors are reused. Blank ranges never have a parent.
// Thread: GUI only. One per controller; the system runs one project timeline.
#pragma once

#include "logic/Timeline/BlankMedia.h"
#include "logic/Timeline/Controller.h"
#include "logic/Timeline/Relation.h"

#include "Composition/ViewBases.h"
#include "Media/Source.h"

#include <map>
#include <memory>
#include <set>

namespace Timeline {

class Controller::EmptyEngine : public Composition::RangeView
{
public:
    explicit EmptyEngine(std::unique_ptr<BlankMedia> blankMedia);
    ~EmptyEngine() override;

    const Composition::Range* provideVideoRange(const RangeDesc& desc);
    const Composition::Range* provideAudioRange(const RangeDesc& desc);
    // Takes back every range handed out since the last call.
    void flushRanges();

private:
    Composition::Range* takeRange(const RangeDesc& desc);

    std::set<Composition::Range*> freeRanges;
    std::set<Composition::Range*> usedRanges;
    // Node-stable: the relations hold the sources' addresses.
    std::map<const Composition::Range*, Media::Source<Media::Video>> videoSources;
    std::map<const Composition::Range*, Media::Source<Media::Audio>> audioSources;
    std::unique_ptr<BlankMedia> emptyStream;
    Relation<Composition::Range, Media::Source<Media::Video>> videoRelation;
    Relation<Composition::Range, Media::Source<Media::Audio>> audioRelation;
};

} // namespace Timeline
