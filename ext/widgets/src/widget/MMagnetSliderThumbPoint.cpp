/*
 * Reads the thumb's value on each call, so the thumb must outlive the point.
 */
#include "widget/MMagnetSliderThumbPoint.h"

#include "widget/MSliderThumb.h"

MMagnetSliderThumbPoint::MMagnetSliderThumbPoint(const MSliderThumb* thumb)
    : m_thumb(thumb)
{ }

int MMagnetSliderThumbPoint::position() const
{
    return m_thumb->value();
}
