// TimelineScene::ClipItem: the graphics item of one clip on the lane of its track. Scene x is time, so the item's x
// is the clip's start and its width the clip's duration in milliseconds; the view's transform does the zooming. It
// paints in viewport pixels (through the inverse of the view's transform), so pens, indents and pictures keep their
// pixel size at every zoom: spacer, background, image, text and border, in that order. The kinds say their colours,
// height and resize handles, and add their content. timing() reads the placement back as the scene shows it.
// The item never owns its clip; the scene creates it, places it with setTiming and deletes it. GUI thread only.
#pragma once

#include "BaseItem.h"
#include "PixelSizeItem.h"

#include "Timeline/ClipTiming.h"

#include <QGraphicsItem>
#include <QMarginsF>

class LineLinksSynchronizer;

class TimelineScene::ClipItem : public QGraphicsItem, public TimelineScene::BaseItem<TimelineScene::ClipItem>
{
public:
    class IndicationItem;

    enum ResizeBorder { LeftBorder = 0, RightBorder = 1, NoBorder = 2 };
    // Highlight bits: under the playhead during playback; the edited clip that carries the trim handles.
    enum Highlight { PlaybackHighlight = 1, EditedHighlight = 2 };

    // A resize state: the border being dragged, the spacer shown there and the proposed placement.
    struct ResizeContext
    {
        ResizeBorder border = NoBorder;
        qint64 spacing = 0;
        Timeline::ClipTiming timing;
    };

    ClipItem(LineLinksSynchronizer* synchronizer, const Timeline::Clip* clip);

    const Timeline::Clip* clip() const { return itemClip; }
    LineLinksSynchronizer* synchronizer() const { return linksSynchronizer; }

    // The stored timing, with timestamp = scene x and duration = width, both truncated to whole milliseconds.
    Timeline::ClipTiming timing() const;
    // Stores the timing, moves the item to its timestamp, makes it duration wide, then updates the content; a timing
    // that differs from the stored one in its timestamp and row alone only moves the item, whose content stays as an
    // update would leave it. True when the content was updated.
    bool setTiming(const Timeline::ClipTiming& timing);
    // Whether the item stands as setTiming(timing) leaves it: that timing stored, at its timestamp, duration wide.
    bool showsTiming(const Timeline::ClipTiming& timing) const;
    // Whether the item takes on its lane the place and the room setTiming(timing) gives it: at its timestamp, duration
    // wide, with that transition. The rest of the timing may differ from the one stored.
    bool takesPlaceOf(const Timeline::ClipTiming& timing) const
    {
        return x() == double(timing.timestamp) && rect.width() == double(timing.duration)
            && placement.transitionDuration == timing.transitionDuration;
    }
    int highlight() const { return highlightBits; }
    void setHighlight(int bits);
    // How far the start lies under the end of the previous clip of the same track; counts on tracks 1 and 2 only.
    qint64 leftShift() const;
    void setLeftShift(qint64 ms)
    {
        if (ms == shift)
            return;
        prepareGeometryChange();
        shift = ms;
    }
    ResizeBorder resizeBorder() const { return border; }
    void setResizeBorder(ResizeBorder value) { border = value; }
    qint64 spacing() const { return spacerWidth; }
    void setSpacing(qint64 ms) { spacerWidth = ms; }
    bool isDragged() const { return dragged; }
    void setDragged(bool on) { dragged = on; }
    // {border, spacing, timing()}.
    ResizeContext currentContext() const;
    // What dragging `border` to `time` gives from `context`, within the clip's limits: never shorter than its
    // transition plus Timeline::Clip::MIN_DURATION plus its left shift, unless the clip has unlimited duration never
    // beyond its source at either end, and off the video track and its own audio never starting before 0 s. Changes
    // nothing.
    ResizeContext prepareResize(const ResizeContext& context, ResizeBorder border, qint64 time) const;
    // Shows the context; the own audio follows the same edge, the other slaves keep their places on the timeline and
    // fade while their link point lies outside the visible part of this clip.
    void applyResize(const ResizeContext& context);
    QString displayText() const { return text; }
    void setDisplayText(const QString& value) { text = value; }
    QPixmap pixmap() const { return picture; }

    // Item units: the bounding rect less the style's painted-rect indents, the spacer margins, what is painted, the
    // spacer at the resize border.
    QRectF marginArea() const;
    QMarginsF spacerMargins() const;
    QRectF paintedRect() const;
    QRectF spacerRect() const;
    // Viewport pixels: where the picture and the text go.
    QRectF imageContentRect() const;
    QRectF textContentRect() const;
    QBrush backgroundBrush(const QStyleOptionGraphicsItem* option) const;

    // Refreshes what the item shows of its clip: the tool tip here, more in the kinds.
    virtual void updateContent();
    // How many times the content was refreshed.
    int contentRefreshes() const { return refreshes; }
    virtual QPixmap leftResizeHandler() const = 0;
    virtual QPixmap rightResizeHandler() const = 0;
    virtual QColor normalBgColor() const = 0;
    virtual QColor hoverBgColor() const = 0;
    virtual QColor pressedBgColor() const = 0;
    virtual QColor selectedBgColor() const = 0;
    virtual int height() const = 0;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    virtual void drawBackground(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget);
    virtual void drawBorder(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget);
    virtual void drawSpacer(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget);
    virtual void drawImageContent(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget);
    virtual void drawTextContent(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget);

    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;

    void setPixmap(const QPixmap& value) { picture = value; }
    const Timeline::ClipTiming& storedTiming() const { return placement; }

    // The view's transform from scene to viewport (V); the identity without a view.
    QTransform viewTransform() const;
    // V(r): a rectangle in viewport pixels.
    QRectF toView(const QRectF& rect) const { return viewTransform().mapRect(rect); }
    // vw(t): the viewport width of t milliseconds.
    double viewWidth(double ms) const;
    // px(n): n viewport pixels in item units, across and down.
    double pixelsAcross(double pixels) const;
    double pixelsDown(double pixels) const;

private:
    // Tells the item's lane that its width or its transition changed (the lane measures the room it takes by them).
    void resized();

    QRectF rect;
    LineLinksSynchronizer* linksSynchronizer;
    const Timeline::Clip* itemClip;
    int highlightBits = 0;
    Timeline::ClipTiming placement;
    qint64 shift = 0;
    ResizeBorder border = NoBorder;
    qint64 spacerWidth = 0;
    QPixmap picture;
    QString text;
    QString tipText; // the text when the tool tip was made
    bool dragged = false;
    bool resizeGuard = false;
    int refreshes = 0;
};

// A small picture over a clip item (effects, speed) drawn at its pixel size, of which only the left part up to the
// maximum visible width shows.
class TimelineScene::ClipItem::IndicationItem : public TimelineScene::PixelSizeItem
{
public:
    explicit IndicationItem(QGraphicsItem* parent);

    QPixmap pixmap() const { return picture; }
    void setPixmap(const QPixmap& pixmap);
    int maximumVisibleWidth = 2147483647;

protected:
    QRectF pixelRect() const override { return QRectF(picture.rect()); }
    void paintPixels(QPainter* painter) override;

private:
    QPixmap picture;
};
