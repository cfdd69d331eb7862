/*
 * A clip item built without clip or synchronizer, coloured by the style alone.
 */
#include "FakeAudioClipItem.h"

#include "TimelineStyle.h"

TimelineScene::FakeAudioClipItem::FakeAudioClipItem()
    : ClipItem(nullptr, nullptr)
{ }

QColor TimelineScene::FakeAudioClipItem::colour() const
{
    // Without a style the colour is an invalid QColor.
    return style() ? style()->fakeAudioClipBg() : QColor();
}
