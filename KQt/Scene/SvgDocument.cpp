/*
 * Loads one title and prepares it for drawing, with m_text, m_dom and m_buffer as the shared
 * state. reread() parses the text into the DOM and saveToBuffer() writes the DOM back. The
 * constructor normalises colours, loads the text once to check it, resolves and collects the
 * animations, then handles the "use" elements, the conclusion and the definitions. That order
 * matters, because later steps read what earlier ones left in the text or the members. The
 * remaining methods find attributes a caller may adjust and build a separate document from the
 * clip shapes.
 */
#include "KQt/Scene/SvgDocument.h"

#include "Korrin/Svg/QSvgTinyDocument.h"

#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

namespace {

bool textHasElement(const QString& text, const char* name)
{
    // The name must end at a non-word character, so "animate" does not match "<animateColor".
    return QRegularExpression(QStringLiteral("(\\W|^)<%1(\\W|$)").arg(QLatin1String(name))).match(text).hasMatch();
}

QByteArray serialize(const QDomDocument& dom)
{
    QByteArray text;
    QTextStream stream(&text);
    // save() takes its encoding from the stream, so the bytes are UTF-8 whatever the locale, as in
    // the constructor.
    stream.setCodec("UTF-8");
    dom.save(stream, 1, QDomNode::EncodingFromTextStream);
    stream.flush();
    return text;
}

} // namespace

SvgDocument::SvgDocument(const QString& svgText)
    : m_text(svgText.toUtf8())
{
    fixColors(m_text);
    // The buffer works on m_text itself, so it reads whatever saveToBuffer() assigns later.
    m_buffer.setBuffer(&m_text);
    m_buffer.open(QIODevice::ReadWrite);
    m_reader.setDevice(&m_buffer);
    // This renderer only proves that the text loads and supplies a duration; paint() loads its
    // own. If loading fails, the bounds stay null and nothing counts as animated.
    if (const auto renderer = Korrin::Svg::QSvgTinyDocument::load(&m_reader)) {
        m_bounds = viewBox();
        m_durationTotal = renderer->animationDuration();
        // The test is on the text as given: a document animated only by the renderer's own elements is not ours.
        m_animated = textHasElement(svgText, "animate");
        if (m_animated) {
            // Has to come before the attributes are collected: stringToTime() reads a reference
            // such as "a.end" as 0, so begin times must be plain by then.
            fixConditionalTiming();
            int latestEnd = 0;
            detectAnimatableAttibutes(latestEnd);
            m_durationTotal = std::max(m_durationTotal, latestEnd);
        }
        m_hasClipping = textHasElement(svgText, "clipPath");
    }
    // The uses are gathered first because fixDefinitionsVisibility() looks them up; the conclusion
    // needs the final m_durationTotal.
    detectUseElements();
    detectConclusionTime();
    fixDefinitionsVisibility();
}

SvgDocument::~SvgDocument() = default;

void SvgDocument::fixColors(QByteArray& text)
{
    static const QByteArray opening("\"rgba(");
    static const QByteArray closing(")\"");
    int from = 0;
    for (;;) {
        const int quote = text.indexOf(opening, from);
        if (quote < 0)
            return;
        // Both quotes stay in place; only the text between them is replaced. "rgba(255,0,16,0.5)"
        // becomes "#ff0010".
        const int start = quote + 1;
        const int end = text.indexOf(closing, start);
        if (end < 0)
            return;
        const QList<QByteArray> parts = text.mid(start + 5, end - start - 5).split(',');
        if (parts.size() != 4)
            return;
        QByteArray color("#");
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            const uint value = parts.at(i).trimmed().toUInt(&ok);
            // A channel that is not a whole number counts as 0, and one hex digit is padded to
            // two.
            color += QByteArray::number(ok ? value : 0u, 16).rightJustified(2, '0');
        }
        // "#rrggbb" has no alpha: a colour with none at all would turn opaque, so it is written as "transparent".
        bool alphaRead = false;
        if (parts.at(3).trimmed().toDouble(&alphaRead) == 0.0 && alphaRead)
            color = "transparent";
        text.replace(start, end + 1 - start, color);
        // The replacement has another length than the original, so the search goes on from its
        // end.
        from = start + color.size();
    }
}

void SvgDocument::reread()
{
    // The last read left the buffer's position further on. Nodes fetched before this call no
    // longer belong to m_dom, so callers fetch their root and lists after it.
    m_buffer.seek(0);
    m_dom.setContent(&m_buffer, false);
}

void SvgDocument::saveToBuffer()
{
    // A changed text also differs from m_rendererText, which makes paint() load the renderer
    // again.
    m_text = serialize(m_dom);
}

QRectF SvgDocument::viewBox()
{
    reread();
    const QDomElement svg = m_dom.elementsByTagName(QStringLiteral("svg")).at(0).toElement();
    const QString value = svg.attribute(QStringLiteral("viewBox"));
    if (value.isEmpty())
        return QRectF();
    const QStringList parts = value.split(QRegularExpression(QStringLiteral("[, ]")), Qt::SkipEmptyParts);
    // Too few numbers leave no drawing rectangle, so such a title draws nothing.
    if (parts.size() < 4)
        return QRectF();
    // The first two numbers are dropped: "10 20 1920 1080" gives a 1920x1080 rectangle at (0, 0).
    return QRectF(0, 0, parts.at(2).toInt(), parts.at(3).toInt());
}

void SvgDocument::detectUseElements()
{
    reread();
    const QDomElement root = m_dom.documentElement();
    const QDomNodeList uses = m_dom.elementsByTagName(QStringLiteral("use"));
    for (int i = 0; i < uses.size(); ++i) {
        const QString href = uses.at(i).toElement().attribute(QStringLiteral("xlink:href"));
        // Only references within the document count. Several elements may use one id, so each id
        // has a list.
        if (href.startsWith(QLatin1Char('#')))
            m_useElements[href.mid(1)].push_back(std::make_shared<SvgElement>(uses.at(i), root));
    }
}

void SvgDocument::fixDefinitionsVisibility()
{
    reread();
    const QDomElement root = m_dom.documentElement();
    bool changed = false;
    const QDomNodeList definitions = m_dom.elementsByTagName(QStringLiteral("defs"));
    for (int i = 0; i < definitions.size(); ++i) {
        std::vector<QDomNode> nodes;
        getAllNodes(definitions.at(i), nodes);
        for (const QDomNode& node : nodes) {
            const QDomElement element = node.toElement();
            if (element.isNull() || !element.hasAttribute(QStringLiteral("id"))
                || !element.hasAttribute(QStringLiteral("visibility")))
                continue;
            const auto uses = m_useElements.find(element.attribute(QStringLiteral("id")));
            if (uses == m_useElements.end())
                continue;
            // Any value other than "visible", such as "hidden" or "collapse", hides every use of
            // the definition.
            const bool visible = element.attribute(QStringLiteral("visibility")) == QLatin1String("visible");
            for (const auto& use : uses->second)
                use->show(root, visible);
            changed = changed || !uses->second.empty();
        }
    }
    if (changed)
        saveToBuffer();
}

void SvgDocument::prepareAdjustedAttibutes(const QStringList& names)
{
    reread();
    // Only the names given in the latest call can be changed through adjustAttribute().
    m_adjustableAttributes.clear();
    std::vector<QDomNode> nodes;
    getAllNodes(m_dom.documentElement(), nodes);
    for (const QString& name : names)
        detectAdjustableAttibute(name, nodes);
}

void SvgDocument::detectAdjustableAttibute(const QString& name, const std::vector<QDomNode>& nodes)
{
    static const QStringList animationNames { QStringLiteral("animate"), QStringLiteral("animateMotion"),
        QStringLiteral("animateColor"), QStringLiteral("animateTransform") };
    // For these two names, keywords and url references are left alone below, since they are not
    // plain colours to replace.
    const bool paint = name == QLatin1String("fill") || name == QLatin1String("stroke");
    const QDomElement root = m_dom.documentElement();
    std::vector<std::shared_ptr<AdjustableAttribute>> found;
    for (const QDomNode& node : nodes) {
        const QDomElement element = node.toElement();
        if (element.isNull() || !element.hasAttribute(name))
            continue;
        // On an animation element "fill" is the fill mode, not a paint.
        if (name == QLatin1String("fill") && animationNames.contains(element.nodeName()))
            continue;
        const QString value = element.attribute(name);
        if (paint
            && (value == QLatin1String("none") || value == QLatin1String("currentColor")
                || value == QLatin1String("inherit") || value.startsWith(QLatin1String("url"))))
            continue;
        found.push_back(std::make_shared<AdjustableAttribute>(node, root, name));
    }
    // A name without matches still gets an empty list; a name given twice keeps its first list, as
    // emplace() does not overwrite.
    m_adjustableAttributes.emplace(name, std::move(found));
}

void SvgDocument::getAllNodes(const QDomNode& node, std::vector<QDomNode>& nodes)
{
    // Iterative, so that a deeply nested title from a project file cannot exhaust the stack.
    std::vector<QDomNode> pending { node };
    while (!pending.empty()) {
        const QDomNode current = pending.back();
        pending.pop_back();
        nodes.push_back(current);
        // Children go on the stack last to first, so the first child comes off next and its whole
        // subtree precedes its siblings.
        for (QDomNode child = current.lastChild(); !child.isNull(); child = child.previousSibling())
            pending.push_back(child);
    }
}

std::unique_ptr<SvgDocument> SvgDocument::makeClippingDocument()
{
    if (!m_hasClipping)
        return nullptr;
    static const QStringList keptAttributes { QStringLiteral("xmlns:svg"), QStringLiteral("xmlns"),
        QStringLiteral("xmlns:xlink"), QStringLiteral("version"), QStringLiteral("width"), QStringLiteral("height"),
        QStringLiteral("viewBox") };
    QDomDocument clipping(m_dom.doctype());
    QDomElement root = clipping.importNode(m_dom.documentElement(), false).toElement();
    const QDomNamedNodeMap attributes = root.attributes();
    // The attribute map is live: removing entries inside the loop would shift the indices, so the
    // names are collected first.
    QStringList dropped;
    for (int i = 0; i < attributes.size(); ++i) {
        const QString name = attributes.item(i).nodeName();
        if (!keptAttributes.contains(name))
            dropped << name;
    }
    for (const QString& name : dropped)
        root.removeAttribute(name);
    clipping.appendChild(root);

    std::vector<QDomNode> nodes;
    getAllNodes(m_dom.documentElement(), nodes);
    for (const QDomNode& node : nodes) {
        if (!node.isElement() || node.nodeName() != QLatin1String("clipPath"))
            continue;
        // Only the children are copied, not the clipPath element around them, so they stand under
        // the root as ordinary shapes.
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            root.appendChild(clipping.importNode(child, true));
    }
    // The new document goes through the full constructor and owns its text; later changes here do
    // not reach it.
    return std::make_unique<SvgDocument>(QString::fromUtf8(serialize(clipping)));
}
