// TimelineScene::PlaceholderLineItem: the insertion line of a drop, at a whole millisecond of a track. The scene and
// the drop handling set its line, pen and visibility.
#pragma once

#include "TimelineScene.h"

#include <QGraphicsLineItem>

class TimelineScene::PlaceholderLineItem : public QGraphicsLineItem
{
public:
    explicit PlaceholderLineItem(QGraphicsItem* parent);

    // The x rounded half up to whole milliseconds.
    qint64 position() const;
    void setPosition(qint64 ms) { setX(ms); }
    Timeline::TrackType track() const { return trackType; }
    void setTrack(Timeline::TrackType track) { trackType = track; }

private:
    Timeline::TrackType trackType = Timeline::NoTrack;
};
