/*
 * Tracks a position and lets attached points capture moves that end near them. The points are read
 * during moveTo, so each must stay alive until it is detached.
 */
#include "widget/MMagnet.h"

#include "widget/MMagnetAbstractPoint.h"

#include <cstdlib>

MMagnet::MMagnet(int position)
    : m_position(position)
{ }

void MMagnet::attachPoint(MMagnetAbstractPoint* point, const Magnetism& magnetism)
{
    m_points.insert(point, magnetism);
}

void MMagnet::detachPoint(MMagnetAbstractPoint* point)
{
    m_points.remove(point);
}

int MMagnet::moveTo(int target)
{
    // 64-bit values keep the distance below from overflowing. From 10, with a point at 20 and
    // approachUp 3, target 17 lands on 20; from there, with leaveUp 5, target 22 still returns 20
    // and target 26 gets away.
    const qint64 current = m_position;
    for (auto it = m_points.cbegin(); it != m_points.cend(); ++it) {
        const qint64 point = it.key()->position();
        const Magnetism& magnetism = it.value();
        qint64 allowed = 0;
        if (target > current)
            allowed = point > current ? magnetism.approachUp : magnetism.leaveUp;
        else if (target < current)
            allowed = point >= current ? magnetism.leaveDown : magnetism.approachDown;
        if (std::llabs(point - target) <= allowed) {
            m_position = int(point);
            return m_position;
        }
    }
    m_position = target;
    return m_position;
}
