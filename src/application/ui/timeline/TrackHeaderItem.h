// TimelineScene::TrackHeaderItem: the header at the left of a lane, drawn at its pixel size wherever it stands. Its
// picture (from the timeline style, by track) holds two halves side by side: the normal look at the left and the
// hovered look at the right, shown while track selection is on. It owns the delimiter line along its top.
#pragma once

#include "BaseItem.h"

#include <QGraphicsItem>

class TimelineScene::TrackHeaderItem : public QGraphicsItem,
                                       public TimelineScene::BaseItem<TimelineScene::TrackHeaderItem>
{
public:
    // The height a new header of the track has: 96 video, 24 the video clips' own audio, 43 the other three.
    static int initialHeight(Timeline::TrackType track);
    static TrackHeaderItem* create(Timeline::TrackType track);

    Timeline::TrackType track() const { return trackType; }
    void resize(const QSizeF& size);
    void enableTrackSelection(bool on);
    bool trackSelection() const { return selectable; }
    TapeIndicator* tapeIndicator() const { return indicator; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    // A left press selects every clip of the track.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    explicit TrackHeaderItem(Timeline::TrackType track);

    Timeline::TrackType trackType;
    QRectF rect;
    TapeIndicator* indicator;
    bool selectable = false;
};
