#pragma once

// A point that an MMagnet can pull a moving value onto.
class MMagnetAbstractPoint
{
public:
    virtual ~MMagnetAbstractPoint() = default;
    virtual int position() const = 0;
};
