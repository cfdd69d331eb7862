#include "Korrin/Svg/QSvgTinyDocument.h"

#include "ClockAnimation.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QXmlInputSource>
#include <QXmlSimpleReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace Korrin {
namespace Svg {
namespace {

// White space between elements can be text content (between the spans of an SVG text), so it is kept as read.
// The SAX reader is the one way QtXml 5 offers to keep white-space-only text nodes.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
bool parsePreservingSpace(const QByteArray& text, QDomDocument& dom)
{
    QXmlInputSource source;
    source.setData(text);
    QXmlSimpleReader reader;
    reader.setFeature(QStringLiteral("http://trolltech.com/xml/features/report-whitespace-only-CharData"), true);
    return dom.setContent(&source, &reader);
}
QT_WARNING_POP

QByteArray serialize(const QDomDocument& dom)
{
    return dom.toByteArray(-1);
}

// Titles come from project files: an image may only embed its data. A reference to a local file (a device, a FIFO,
// a huge file) would make loading block or exhaust memory.
void dropExternalImages(const QDomDocument& dom)
{
    const QDomNodeList images = dom.elementsByTagName(QStringLiteral("image"));
    for (int i = 0; i < images.size(); ++i) {
        QDomElement image = images.at(i).toElement();
        for (const QString& name : { QStringLiteral("xlink:href"), QStringLiteral("href") }) {
            if (image.hasAttribute(name) && !image.attribute(name).trimmed().startsWith(QLatin1String("data:")))
                image.removeAttribute(name);
        }
    }
}

std::unique_ptr<QSvgRenderer> makeRenderer(const QByteArray& text)
{
    auto renderer = std::make_unique<QSvgRenderer>();
    renderer->setFramesPerSecond(0); // no animation timer: this may run on a render thread without an event loop
    if (!renderer->load(text))
        return nullptr;
    return renderer;
}

} // namespace

QSvgTinyDocument::QSvgTinyDocument() = default;
QSvgTinyDocument::~QSvgTinyDocument() = default;

std::unique_ptr<QSvgTinyDocument> QSvgTinyDocument::load(QXmlStreamReader* reader)
{
    if (!reader)
        return nullptr;
    QByteArray text;
    QXmlStreamWriter writer(&text);
    while (!reader->atEnd()) {
        reader->readNext();
        if (reader->hasError())
            return nullptr;
        writer.writeCurrentToken(*reader);
    }
    return fromText(text);
}

std::unique_ptr<QSvgTinyDocument> QSvgTinyDocument::load(const QByteArray& svgText)
{
    return fromText(svgText);
}

std::unique_ptr<QSvgTinyDocument> QSvgTinyDocument::fromText(const QByteArray& svgText)
{
    std::unique_ptr<QSvgTinyDocument> document(new QSvgTinyDocument);
    if (!parsePreservingSpace(svgText, document->m_dom))
        return nullptr;
    dropExternalImages(document->m_dom);
    document->m_staticRenderer = makeRenderer(serialize(document->m_dom));
    if (!document->m_staticRenderer)
        return nullptr;
    document->m_hasViewBox = document->m_dom.documentElement().hasAttribute(QStringLiteral("viewBox"));

    const std::vector<QDomElement> elements = collectAnimationElements(document->m_dom);
    for (size_t i = 0; i < elements.size(); ++i) {
        if (auto animation = ClockAnimation::parse(elements[i], int(i))) {
            document->m_duration = std::max(document->m_duration, animation->end());
            document->m_animations.push_back(std::move(animation));
        }
    }
    return document;
}

void QSvgTinyDocument::setWidth(int px, bool)
{
    m_width = px;
}

void QSvgTinyDocument::setHeight(int px, bool)
{
    m_height = px;
}

void QSvgTinyDocument::draw(QPainter* painter, const QRectF& bounds)
{
    if (!painter || bounds.isEmpty())
        return;
    QSvgRenderer* renderer = m_staticRenderer.get();
    std::unique_ptr<QSvgRenderer> baked;
    if (!m_animations.empty()) {
        QDomDocument copy = m_dom.cloneNode(true).toDocument();
        bakeAnimations(copy, m_animations, m_time);
        baked = makeRenderer(serialize(copy));
        if (!baked)
            return;
        renderer = baked.get();
    }
    if (!m_hasViewBox && m_width > 0 && m_height > 0)
        renderer->setViewBox(QRectF(0, 0, m_width, m_height));
    renderer->render(painter, bounds);
}

} // namespace Svg
} // namespace Korrin
