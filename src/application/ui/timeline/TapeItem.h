// The lanes of the timeline scene: each is the sticky line of one track that also knows its scene and its track.
// A lane takes only the clip items that belong on its track; on the tracks that follow the video (its own audio,
// linked audio, titles) it keeps released clips at least Timeline::Clip::MIN_DURATION before the video's end, and it
// takes nothing while the video track is empty. Release positions become whole milliseconds of 0 or more.
//   TapeItem<StickyLockedLine>: the video clips' own audio (track 2);
//   MultiTape: linked audio, titles and free audio (tracks 3, 4, 5), one level per row of the style's height;
//   VideoTape: the video track (1), which packs its clips with their transitions overlapping.
// Every lane is a QObject child of the scene; the items on it belong to the scene. GUI thread only.
#pragma once

#include "ClipItem.h"
#include "StickyLockedLine.h"
#include "StickyMagneticLine.h"
#include "StickyMultiLine.h"

#include "Timeline/Clip.h"

#include <boost/function.hpp>

#include <algorithm>
#include <cmath>
#include <set>

template <class Line> class TimelineScene::TapeItem : public Line
{
public:
    using Accepts = boost::function<bool(const ClipItem*)>;
    using StickyPoint = StickyLine::StickyPoint;

    // Takes the clip items whose clip type shares a bit with `clipTypes`.
    TapeItem(TimelineScene* scene, int clipTypes, Timeline::TrackType track, QObject* parent)
        : TapeItem(scene, typesMask(clipTypes), track, parent)
    { }
    TapeItem(TimelineScene* scene, Accepts accepts, Timeline::TrackType track, QObject* parent)
        : Line(parent)
        , scene(scene)
        , accepts(std::move(accepts))
        , trackType(track)
    { }

    Timeline::TrackType track() const { return trackType; }

    bool isAcceptable(const QList<QGraphicsItem*>& items) const override
    {
        if (followsVideo()) {
            const StickyLine* video = scene->trackInfo(Timeline::VideoTrack).tape;
            if (!video || video->begin() == video->end())
                return false;
        }
        std::set<const ClipItem*> clipItems;
        for (QGraphicsItem* item : items) {
            const auto* clipItem = dynamic_cast<const ClipItem*>(item);
            if (!clipItem)
                return false; // the lanes take clip items only
            clipItems.insert(clipItem);
        }
        if (accepts.empty())
            return true;
        return std::all_of(clipItems.begin(), clipItems.end(), [this](const ClipItem* item) { return accepts(item); });
    }

    StickyPoint findStickyPoint(const QPointF& scenePos, QGraphicsItem* item) override
    {
        // Scene x is milliseconds: whole ones, none before 0.
        qint64 x = scenePos.x() < 0 ? 0 : static_cast<qint64>(scenePos.x());
        if (followsVideo()) {
            const qint64 videoEnd = scene->videoDuration();
            x = std::max<qint64>(0, std::min<qint64>(x, videoEnd - Timeline::Clip::MIN_DURATION));
        }
        return Line::findStickyPoint(QPointF(x, scenePos.y()), item);
    }

    // The video lane's items make the video's duration: the scene hears of every change of them.
    void insertItem(const StickyPoint& point, QGraphicsItem* item) override
    {
        Line::insertItem(point, item);
        if (trackType == Timeline::VideoTrack)
            scene->videoLaneChanged();
    }
    void moveItem(const StickyPoint& point, QGraphicsItem* item) override
    {
        Line::moveItem(point, item);
        if (trackType == Timeline::VideoTrack)
            scene->videoLaneChanged();
    }
    void removeItems(const QSet<QGraphicsItem*>& gone) override
    {
        Line::removeItems(gone);
        if (trackType == Timeline::VideoTrack)
            scene->videoLaneChanged();
    }

    bool placeholderNeeded() const override
    {
        return trackType == Timeline::VideoTrack || trackType == Timeline::VideoAudioTrack;
    }

protected:
    // A layout also moves the items that tell the scene nothing of their moves (a drag's placeholder).
    void updateLayoutInner(QGraphicsItem* item) override
    {
        Line::updateLayoutInner(item);
        if (trackType == Timeline::VideoTrack)
            scene->videoLaneChanged();
    }

    TimelineScene* scene;

private:
    static Accepts typesMask(int clipTypes)
    {
        return [clipTypes](const ClipItem* item) { return item->clip() && (item->clip()->type & clipTypes) != 0; };
    }
    bool followsVideo() const
    {
        return trackType == Timeline::VideoAudioTrack || trackType == Timeline::LinkedAudioTrack
            || trackType == Timeline::TitleTrack;
    }

    Accepts accepts;
    Timeline::TrackType trackType;
};

class TimelineScene::MultiTape : public TimelineScene::TapeItem<StickyMultiLine>
{
public:
    using TapeItem::TapeItem;

    // The style's level height.
    double levelHeight() const override;
};

class TimelineScene::VideoTape : public TimelineScene::TapeItem<StickyMagneticLine>
{
public:
    using TapeItem::TapeItem;

    // A clip item takes its width less its transition: the next clip starts under the transition.
    double itemDuration(QGraphicsItem* item) const override;
};
