#pragma once

#include "KQt/Scene/AdjustableAttribute.h"
#include "KQt/Scene/AnimatableAttribute.h"
#include "KQt/Scene/KQtSceneExport.h"
#include "KQt/Scene/SvgElement.h"

#include <QBuffer>
#include <QByteArray>
#include <QDomDocument>
#include <QRectF>
#include <QStringList>
#include <QXmlStreamReader>

#include <map>
#include <memory>
#include <vector>

class QPainter;

namespace Korrin {
namespace Svg {
class QSvgTinyDocument;
}
} // namespace Korrin

// One animated SVG title. The text is the authoritative state: each step that inspects the title reads its DOM again
// from the text, and every change to the DOM is written back into the text at once. Qt's renderer draws the text; the
// document applies the "animate" elements itself, while the renderer's own animations ("animateColor",
// "animateTransform") are evaluated at the drawn time by Korrin::Svg. Used by one thread at a time, any thread.
class KQTSCENE_EXPORT SvgDocument
{
public:
    explicit SvgDocument(const QString& svgText);
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    // Rewrites double-quoted rgba(r,g,b,a) values as #rrggbb (the renderer does not read rgba); the opacity is dropped.
    static void fixColors(QByteArray& text);
    QRectF viewBox();
    QRectF bounds() const { return m_bounds; }
    void setBounds(const QRectF& bounds) { m_bounds = bounds; }
    void detectUseElements();
    void fixDefinitionsVisibility();
    void prepareAdjustedAttibutes(const QStringList& names);
    void detectAdjustableAttibute(const QString& name, const std::vector<QDomNode>& nodes);
    // Pre-order walk over every kind of node, the start node first.
    static void getAllNodes(const QDomNode& node, std::vector<QDomNode>& nodes);
    void saveToBuffer();

    // Time values: "ms" for milliseconds, else seconds with an optional "s"; anything else reads as 0.
    int stringToTime(const QString& text) const;
    void getBeginEndParams(QString begin, QString duration, int& beginTime, int& endTime) const;
    void fixConditionalTiming();
    void detectAnimatableAttibutes(int& latestEnd);
    void detectConclusionTime();
    int animationDurationTotal() const { return m_durationTotal; }
    int animationConclusionDuration() const { return m_conclusionDuration; }
    // Writes the value of every "animate" attribute at t into the DOM and the text.
    void applyAnimation(int t);
    bool updateDefinitionVisibility(
        const QDomNode& root, const std::shared_ptr<AdjustableAttribute>& attribute, const QString& value);
    void adjustAttribute(const QString& name, const QString& value);
    // Draws the title at t. The renderer of the last drawn text is kept and used again while the text stays the same.
    void paint(QPainter* painter, int t);

    bool hasClipping() const { return m_hasClipping; }
    // The title's clip shapes as a document of their own, or null when the title has no clip paths.
    std::unique_ptr<SvgDocument> makeClippingDocument();

    QByteArray text() const { return m_text; }

private:
    struct NodeTimeParams;
    std::shared_ptr<NodeTimeParams> parseTiming(const QDomElement& element) const;
    bool resolveTiming(
        QDomElement element, const std::map<QString, QDomElement>& ids, std::vector<QDomNode>& resolving);
    void reread();

    QBuffer m_buffer;
    QByteArray m_text;
    QXmlStreamReader m_reader;
    QDomDocument m_dom;
    QRectF m_bounds;
    int m_durationTotal = 0;
    int m_conclusionDuration = 0;
    bool m_animated = false;
    bool m_hasClipping = false;
    std::vector<std::shared_ptr<AnimatableAttribute>> m_animatableAttributes;
    std::map<QString, std::vector<std::shared_ptr<AdjustableAttribute>>> m_adjustableAttributes;
    std::map<QString, std::vector<std::shared_ptr<SvgElement>>> m_useElements;
    // A title is drawn far more often than its text changes (every repaint of a scene it is in): loading the text is
    // most of the cost of a drawing.
    std::unique_ptr<Korrin::Svg::QSvgTinyDocument> m_renderer;
    QByteArray m_rendererText; // the text m_renderer was loaded from
};
