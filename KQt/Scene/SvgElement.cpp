/*
 * Turns a node's place in a DOM tree into child indices and finds that place again in another
 * tree. The constructor walks from the node up to the root to collect them; findNode walks them
 * down. The setters change the element found there, and do nothing when there is none.
 */
#include "KQt/Scene/SvgElement.h"

#include <QDomElement>

SvgElement::SvgElement(const QDomNode& node, const QDomNode& root)
{
    calculateNodeLocation(node, root);
    if (node.isElement() && node.toElement().hasAttribute(QStringLiteral("id")))
        m_svgId = node.toElement().attribute(QStringLiteral("id"));
}

void SvgElement::calculateNodeLocation(const QDomNode& node, const QDomNode& root)
{
    QDomNode current = node;
    int count = 0;
    while (!current.isNull() && current != root) {
        // Text and comment nodes count as siblings too, just as findNode steps over them. The
        // third child of the root's first child gives the indices 0 and 2, path "02".
        if (!current.previousSibling().isNull()) {
            current = current.previousSibling();
            ++count;
            continue;
        }
        m_location.prepend(count);
        m_path.prepend(QString::number(count));
        current = current.parentNode();
        // The parent is tested before the loop condition ends the walk, so the root's own
        // attribute counts as well; the node's does not.
        if (current.attributes().contains(QStringLiteral("visibility")))
            m_ancestorVisibility = true;
        if (current.nodeName() == QLatin1String("defs"))
            m_isDefinition = true;
        count = 0;
    }
}

QDomNode SvgElement::findNode(const QDomNode& root) const
{
    QDomNode current = root;
    for (int index : m_location) {
        // A null node has only null children and siblings, so a path that leaves the tree ends in
        // a null node.
        current = current.firstChild();
        for (int i = 0; i < index; ++i)
            current = current.nextSibling();
    }
    return current;
}

void SvgElement::show(const QDomNode& root, bool visible) const
{
    QDomElement element = findNode(root).toElement();
    if (!element.isNull() && !m_ancestorVisibility)
        element.setAttribute(
            QStringLiteral("visibility"), visible ? QStringLiteral("visible") : QStringLiteral("hidden"));
}

void SvgElement::setAttribute(const QDomNode& root, const QString& name, const QString& value) const
{
    QDomElement element = findNode(root).toElement();
    if (!element.isNull())
        element.setAttribute(name, value);
}

void SvgElement::removeAttribute(const QDomNode& root, const QString& name)
{
    QDomElement element = findNode(root).toElement();
    if (!element.isNull())
        element.removeAttribute(name);
}
