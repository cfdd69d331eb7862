/*
 * Gives a lane its row height from the style and a clip its length without the transition.
 */
#include "TapeItem.h"

#include "TimelineStyle.h"

double TimelineScene::MultiTape::levelHeight() const
{
    const TimelineStyle* style = scene->timelineStyle();
    return style ? double(style->multiTrackLevelHeight()) : StickyMultiLine::levelHeight();
}

double TimelineScene::VideoTape::itemDuration(QGraphicsItem* item) const
{
    const double length = StickyMagneticLine::itemDuration(item);
    // An item 5000 ms long with a 1000 ms transition takes 4000.
    if (const auto* clipItem = dynamic_cast<const ClipItem*>(item))
        return length - clipItem->timing().transitionDuration;
    return length;
}
