#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QRectF>

#include <memory>
#include <vector>

class QPainter;
class QSvgRenderer;
class QXmlStreamReader;

namespace Korrin {
namespace Svg {

class ClockAnimation;

// One loaded SVG document that can be drawn at any chosen time of its "animateColor" and "animateTransform"
// animations. The renderer's wall clock is never used: each drawing evaluates those animations at the time set with
// setCurrentTime, writes the results into a copy of the document and renders that static copy. Drawing creates no
// timers and keeps no state between drawings, so it is deterministic and works on any thread.
class QSvgTinyDocument
{
public:
    ~QSvgTinyDocument();
    QSvgTinyDocument(const QSvgTinyDocument&) = delete;
    QSvgTinyDocument& operator=(const QSvgTinyDocument&) = delete;

    // Null when the text cannot be loaded. The reader's events are copied into text first.
    static std::unique_ptr<QSvgTinyDocument> load(QXmlStreamReader* reader);
    static std::unique_ptr<QSvgTinyDocument> load(const QByteArray& svgText);

    // End of the latest animation in ms, as the renderer's own parser computes it.
    int animationDuration() const { return m_duration; }
    // Size used as the drawing's source rectangle when the document has no viewBox. Percent sizes are not supported.
    void setWidth(int px, bool percent);
    void setHeight(int px, bool percent);
    void setCurrentTime(qint64 ms) { m_time = ms; }
    // Draws the document at the current time into `bounds`; an empty rectangle draws nothing.
    void draw(QPainter* painter, const QRectF& bounds);

private:
    QSvgTinyDocument();
    static std::unique_ptr<QSvgTinyDocument> fromText(const QByteArray& svgText);

    QDomDocument m_dom;
    std::vector<std::unique_ptr<ClockAnimation>> m_animations; // document order of the animation elements
    std::unique_ptr<QSvgRenderer> m_staticRenderer; // the loaded document; drawn as is when nothing is animated
    bool m_hasViewBox = false;
    int m_width = 0;
    int m_height = 0;
    qint64 m_time = 0;
    int m_duration = 0;
};

} // namespace Svg
} // namespace Korrin
