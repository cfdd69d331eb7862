// CollectionStyle: the look of a collection grid as its scene and tiles read it, value by value at each use. The
// collection view implements it from the properties that the application's style sheet sets. A pure interface: no
// data, and never deleted through this type.
#pragma once

#include <QColor>

class CollectionStyle
{
public:
    virtual int previewWidth() const = 0; // width of a tile and of its preview area
    virtual int previewHeight() const = 0;
    virtual int textStrings() const = 0; // lines of name text under the preview
    virtual int textSpacing() const = 0; // between the preview area and the text box
    virtual int verticalSpacing() const = 0; // between rows of tiles
    virtual int horisontalSpacing() const = 0; // between columns of tiles
    virtual int contentBorder() const = 0; // left margin of the grid
    virtual QColor textNormalColor() const = 0;
    virtual QColor textHoverColor() const = 0; // text and frame under the mouse
    virtual QColor textPressedColor() const = 0; // text and frame of the selected tile

protected:
    ~CollectionStyle() = default;
};
