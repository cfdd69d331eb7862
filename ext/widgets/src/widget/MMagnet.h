#pragma once

#include <QMap>

class MMagnetAbstractPoint;

// Pulls a moving value onto attached points. Each point has its own capture distances per direction, so leaving a
// point can take a different distance from reaching it. Upward means towards larger values.
class MMagnet
{
public:
    struct Magnetism
    {
        int approachUp = 0; // the point lies above the current position and the motion goes up
        int leaveDown = 0; // the point lies at or above the current position and the motion goes down
        int approachDown = 0; // the point lies below the current position and the motion goes down
        int leaveUp = 0; // the point lies at or below the current position and the motion goes up
    };

    explicit MMagnet(int position);

    // The caller keeps ownership of the point.
    void attachPoint(MMagnetAbstractPoint* point, const Magnetism& magnetism);
    void detachPoint(MMagnetAbstractPoint* point);

    // Moves towards target and returns where the move ends: on the first attached point that captures it, else on
    // the target.
    int moveTo(int target);
    int position() const { return m_position; }

private:
    int m_position;
    QMap<MMagnetAbstractPoint*, Magnetism> m_points;
};
