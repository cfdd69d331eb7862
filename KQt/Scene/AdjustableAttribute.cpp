/*
 * Rewrites one attribute of an SVG element. The constructor records the text found there, apply
 * writes a new one, and the root to change is passed in on each call.
 */
#include "KQt/Scene/AdjustableAttribute.h"

#include <QDomElement>

AdjustableAttribute::AdjustableAttribute(const QDomNode& element, const QDomNode& root, QString attributeName)
    : m_element(element, root)
    , m_attributeName(std::move(attributeName))
{
    const QDomElement e = element.toElement();
    // A node that is not an element leaves the default empty.
    if (!e.isNull() && e.hasAttribute(m_attributeName))
        m_defaultValue = e.attribute(m_attributeName);
}

void AdjustableAttribute::apply(const QDomNode& root, const QString& value) const
{
    m_element.setAttribute(root, m_attributeName, value);
}

void AdjustableAttribute::restoreDefaultValue(const QDomNode& root)
{
    if (m_defaultValue.isEmpty())
        m_element.removeAttribute(root, m_attributeName);
    else
        m_element.setAttribute(root, m_attributeName, m_defaultValue);
}
