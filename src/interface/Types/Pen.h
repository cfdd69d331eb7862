#pragma once

#include "Types/Archived.h"

#include <QColor>
#include <QPen>

namespace Types {

// An outline pen as titles store it: a colour and a width, where width 0 means no outline.
class Pen : public Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(Pen, "Types::Pen")

public:
    unsigned int color = 0xFF000000; // 0xAARRGGBB, opaque black by default
    int width = 0;

    // The colour is kept whatever the pen looks like; the width only for a pen that draws something.
    static Pen fromQPen(const QPen& pen)
    {
        Pen result;
        result.color = pen.color().rgba();
        const bool draws = pen.style() != Qt::NoPen && pen.width() != 0 && pen.color().alpha() != 0;
        result.width = draws ? pen.width() : 0;
        return result;
    }

    // "No outline" is drawn as a transparent pen of width 1; otherwise the pen is opaque whatever alpha was stored.
    QPen toQPen() const
    {
        QColor penColor = QColor::fromRgb(color);
        penColor.setAlpha(width != 0 ? 255 : 0);
        QPen pen(penColor);
        pen.setWidth(width != 0 ? width : 1);
        pen.setStyle(Qt::SolidLine);
        return pen;
    }
};

template <class Archive> void Pen::InteractionWithArchive(Archive& archive)
{
    Archived::field(archive, "color", color);
    Archived::field(archive, "width", width);
}

} // namespace Types

SPLICERLY_REGISTER_ARCHIVED(Types::Pen)
