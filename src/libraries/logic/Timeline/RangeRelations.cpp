#include "logic/Timeline/RangeRelations.h"

#include "logic/Timeline/ClipEngine.h"

namespace Timeline {

Controller::RangeRelations::RangeRelations(const std::string& agent)
    : thumbnails(agent, *this)
    , video(agent)
    , audio(agent)
    , overlay(agent)
    , transition(agent)
{ }

// Every clip engine has let go of its range by now: the records are empty and withdrawn with the views.
Controller::RangeRelations::~RangeRelations() = default;

void Controller::RangeRelations::listThumbnails(const Range* range, ClipEngine* engine)
{
    engines[range] = engine;
    settle(thumbnails, range);
    // Listing the range with no target makes the relation layer pass on the thumbnail made for it later, once its
    // video source is known.
    thumbnails.gathered().listed(range);
    done(thumbnails);
}

void Controller::RangeRelations::release(const Range* range)
{
    engines.erase(range);
    disconnect(video, range);
    disconnect(audio, range);
    disconnect(overlay, range);
    disconnect(transition, range);
    // The thumbnail relation lets go of the range as a withdrawn record does: its connections are not ended first.
    settle(thumbnails, range);
    if (thumbnails.lists(range))
        thumbnails.gathered().removeSource(range);
    done(thumbnails);
}

void Controller::RangeRelations::flush()
{
    sent += thumbnails.send();
    sent += video.send();
    sent += audio.send();
    sent += overlay.send();
    sent += transition.send();
}

void Controller::RangeRelations::Thumbnails::connectionAdded(const Range* range, const Types::Image* image)
{
    const auto engine = relations.engines.find(range);
    if (engine != relations.engines.end() && image)
        engine->second->takeThumbnail(*image);
}

} // namespace Timeline
