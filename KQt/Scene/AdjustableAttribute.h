#pragma once

#include "KQt/Scene/KQtSceneExport.h"
#include "KQt/Scene/SvgElement.h"

#include <QString>

// An attribute of one element of an SVG title that may be rewritten, with the text it had when the title loaded.
class KQTSCENE_EXPORT AdjustableAttribute
{
public:
    AdjustableAttribute(const QDomNode& element, const QDomNode& root, QString attributeName);

    void apply(const QDomNode& root, const QString& value) const;
    // Puts the loaded text back; an attribute that had none (or an empty one) is removed.
    void restoreDefaultValue(const QDomNode& root);

    QString attributeName() const { return m_attributeName; }
    QString defaultValue() const { return m_defaultValue; }
    const SvgElement& element() const { return m_element; }
    // The element's path text followed by the attribute name.
    QString id() const { return m_element.id() + m_attributeName; }

private:
    SvgElement m_element;
    QString m_defaultValue;
    QString m_attributeName;
};
