#pragma once

#include "Types/Archived.h"

#include <QTransform>

namespace Types {

// A 3 x 3 matrix in row order, laid out as QTransform lays it out: m31 and m32 are the translation and the third
// column is the projective part. The default is the identity.
class Transform : public Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(Transform, "Types::Transform")

public:
    double m11 = 1.0, m12 = 0.0, m13 = 0.0;
    double m21 = 0.0, m22 = 1.0, m23 = 0.0;
    double m31 = 0.0, m32 = 0.0, m33 = 1.0;

    static Transform fromQTransform(const QTransform& t)
    {
        Transform result;
        result.m11 = t.m11(), result.m12 = t.m12(), result.m13 = t.m13();
        result.m21 = t.m21(), result.m22 = t.m22(), result.m23 = t.m23();
        result.m31 = t.m31(), result.m32 = t.m32(), result.m33 = t.m33();
        return result;
    }

    QTransform toQTransform() const { return QTransform(m11, m12, m13, m21, m22, m23, m31, m32, m33); }
};

template <class Archive> void Transform::InteractionWithArchive(Archive& archive)
{
    Archived::field(archive, "m11", m11);
    Archived::field(archive, "m12", m12);
    Archived::field(archive, "m13", m13);
    Archived::field(archive, "m21", m21);
    Archived::field(archive, "m22", m22);
    Archived::field(archive, "m23", m23);
    Archived::field(archive, "m31", m31);
    Archived::field(archive, "m32", m32);
    Archived::field(archive, "m33", m33);
}

} // namespace Types

SPLICERLY_REGISTER_ARCHIVED(Types::Transform)
