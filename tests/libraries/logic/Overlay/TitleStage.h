#pragma once

// A title scene as the composition's overlay builds it: a scene of the output size, a linear time line whose current
// time is the composition time in milliseconds, and the provider drawing presets into them.
#include "logic/Overlay/TitleOverlayProvider.h"

#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTimeLine>

#include <memory>

namespace TitleTest {

inline std::unique_ptr<QTimeLine> makeTimeLine(int duration)
{
    auto line = std::make_unique<QTimeLine>(duration);
    line->setEasingCurve(QEasingCurve::Linear);
    line->setFrameRange(0, duration);
    return line;
}

struct TitleStage
{
    explicit TitleStage(QSizeF size = QSizeF(1280, 720), int duration = 20000)
        : line(makeTimeLine(duration))
        , scene(QRectF(QPointF(0, 0), size))
    { }

    void draw(const Overlay::Preset& preset, int start, int end)
    {
        TitleOverlayProvider::instance().createOverlayPreset(preset, start, end, line.get(), &scene);
    }

    TitleOverlayProvider::SceneTiming timing(int start, int end, double speed = 1.0) const
    {
        return TitleOverlayProvider::SceneTiming { start, end, speed, line.get() };
    }

    void at(int ms) { line->setCurrentTime(ms); }

    // The items in the order they were added.
    QList<QGraphicsObject*> items() const
    {
        QList<QGraphicsObject*> objects;
        for (QGraphicsItem* item : scene.items(Qt::AscendingOrder))
            if (QGraphicsObject* object = item->toGraphicsObject())
                objects.append(object);
        return objects;
    }

    // The scene drawn into a transparent ARGB32 picture, as the overlay draws a frame.
    QImage render()
    {
        QImage image(scene.sceneRect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        scene.render(&painter, QRectF(), scene.sceneRect());
        return image;
    }

    std::unique_ptr<QTimeLine> line; // outlives the scene: items follow it
    QGraphicsScene scene;
};

inline Overlay::Item textItem(const char* html, const char* role = "", QTransform transform = QTransform())
{
    Overlay::Item item;
    item.type = Overlay::Item::TEXT;
    item.text = html;
    item.scriptRole = role;
    item.textWidth = 600;
    item.transform = Types::Transform::fromQTransform(transform);
    return item;
}

// A 200 x 120 picture whose square turns from red to blue over its first 2 s.
inline const char* const animatedSvg
    = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="120" viewBox="0 0 200 120">)"
      R"(<rect x="0" y="0" width="200" height="120" fill="#ff0000">)"
      R"(<animateColor attributeName="fill" begin="0s" dur="2s" from="#ff0000" to="#0000ff" fill="freeze"/>)"
      R"(</rect></svg>)";

inline Overlay::Item svgItem(const char* svg = animatedSvg, const char* role = "", QTransform transform = QTransform())
{
    Overlay::Item item;
    item.type = Overlay::Item::PICTURE;
    item.text = svg;
    item.scriptRole = role;
    item.transform = Types::Transform::fromQTransform(transform);
    return item;
}

inline Overlay::Preset preset(const char* script, std::initializer_list<Overlay::Item> items, double speed = 1.0)
{
    Overlay::Preset result;
    result.scriptId = script;
    result.scriptSpeed = speed;
    result.items.assign(items.begin(), items.end());
    return result;
}

inline bool blank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace TitleTest
