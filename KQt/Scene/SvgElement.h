#pragma once

#include "KQt/Scene/KQtSceneExport.h"

#include <QDomNode>
#include <QString>
#include <QVector>

// Where a node stands in an SVG title: the child indices from the document element down to it. Titles re-read their
// DOM from text at every step, so nodes never outlive a step; the path finds the same node in any DOM of that text.
class KQTSCENE_EXPORT SvgElement
{
public:
    SvgElement(const QDomNode& node, const QDomNode& root);

    void calculateNodeLocation(const QDomNode& node, const QDomNode& root);
    // The node at the path under root; another or a null node when the tree differs.
    QDomNode findNode(const QDomNode& root) const;
    // Sets "visibility" unless an ancestor carries one (that ancestor decides).
    void show(const QDomNode& root, bool visible) const;
    void setAttribute(const QDomNode& root, const QString& name, const QString& value) const;
    void removeAttribute(const QDomNode& root, const QString& name);

    // The indices written one after another, without separator.
    QString id() const { return m_path; }
    QString svgId() const { return m_svgId; }
    bool isDefinition() const { return m_isDefinition; }
    const QVector<int>& location() const { return m_location; }

private:
    QVector<int> m_location;
    QString m_path;
    QString m_svgId;
    bool m_ancestorVisibility = false;
    bool m_isDefinition = false;
};
