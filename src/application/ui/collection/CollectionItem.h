// EditorCollection::CollectionItem<T, Describer>: one tile of a collection grid. It shows the item's thumbnail (or,
// without one, the outline of the preview area) and under it the item's display name in at most textStrings() lines,
// the last of them elided at its start; its tooltip is the item's description. Selected and hovered tiles get a frame
// and text in the style's pressed and hover colours. The tile borrows its item and style; the scene owns the tile.
#pragma once

#include "CollectionStyle.h"

#include <QGraphicsItem>
#include <QPixmap>

class QFont;

namespace EditorCollection {

// The text a tile draws for `name`: the lines that fit in `width` before the last of `lines` lines, a line feed, and
// the rest elided at its start (Qt::ElideLeft) to `width`. A name that fits needs no ellipsis.
QString fitTileName(const QString& name, const QFont& font, int width, int lines);

template <class T, class Describer> class CollectionItem : public QGraphicsItem, public Describer
{
public:
    explicit CollectionItem(const CollectionStyle* style);

    const T* object() const { return item; }
    // Null from the moment the tile starts being removed: it then paints nothing.
    void setObject(const T* object) { item = object; }
    void setPreview(const QPixmap& picture) { preview = picture; }
    bool hasPreview() const { return !preview.isNull(); }

    // Reads the item's description (tooltip) and name anew, for a new item or a new language.
    void retranslate();
    // The display name as of the last retranslate().
    const QString& name() const { return displayName; }

    // Takes the style's current sizes; a tile whose size changes tells its scene first.
    void updateGeometry();

    QRectF boundingRect() const override { return bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF measure() const;
    QRectF previewArea() const;

    const CollectionStyle* style;
    const T* item = nullptr;
    QPixmap preview; // null for an item that came without a thumbnail
    QString displayName;
    QRectF bounds;
};

} // namespace EditorCollection
