#pragma once

#include "widget/MMagnetAbstractPoint.h"

class MSliderThumb;

// A magnet point that stands wherever a slider thumb stands.
class MMagnetSliderThumbPoint : public MMagnetAbstractPoint
{
public:
    explicit MMagnetSliderThumbPoint(const MSliderThumb* thumb);
    int position() const override;

private:
    const MSliderThumb* m_thumb;
};
