/*
 * Checks that SvgElement describes a node by its child indices below a root and can use that path
 * to reach the matching node in another DOM. Lookups and changes take the root as an argument, so
 * one element can be applied to a tree parsed later. The last test covers a path that leads
 * nowhere in the tree it is given.
 */
#include "KQt/Scene/SvgElement.h"

#include <gtest/gtest.h>

#include <QDomDocument>

namespace {

// A parse failure is recorded but does not stop the test, which then goes on with the DOM as it
// is.
QDomDocument parse(const char* text)
{
    QDomDocument dom;
    EXPECT_TRUE(dom.setContent(QByteArray(text)));
    return dom;
}

TEST(SvgElement, PathCountsEverySiblingAndFindsTheNodeAgain)
{
    const char* text = "<svg><!-- note --><g/><g><defs visibility=\"hidden\"><rect id=\"r\"/></defs></g></svg>";
    QDomDocument first = parse(text);
    const QDomElement root = first.documentElement();
    const QDomElement rect = first.elementsByTagName("rect").at(0).toElement();

    const SvgElement element(rect, root);
    EXPECT_EQ(element.location(), (QVector<int> { 2, 0, 0 })); // the comment counts as a sibling
    EXPECT_EQ(element.id(), "200");
    EXPECT_EQ(element.svgId(), "r");
    EXPECT_TRUE(element.isDefinition());

    QDomDocument second = parse(text); // a DOM read again from the same text
    EXPECT_EQ(element.findNode(second.documentElement()).toElement().attribute("id"), "r");

    const SvgElement rootElement(root, root);
    // The root has no steps below itself, so its path is empty and resolves to the root again.
    EXPECT_TRUE(rootElement.id().isEmpty());
    EXPECT_EQ(rootElement.findNode(root), root);
    const SvgElement defs(first.elementsByTagName("defs").at(0), root);
    // A definition is an element below a defs; the defs itself does not count as one.
    EXPECT_FALSE(defs.isDefinition());
}

TEST(SvgElement, PathTextJoinsIndicesWithoutSeparator)
{
    // Two-digit indices are needed to make paths collide: 1 then 12 and 11 then 2 both read "112".
    // Thirteen groups of thirteen children provide both. Code that must tell elements apart has to
    // compare location(), not id().
    QString children;
    for (int i = 0; i < 13; ++i)
        children += "<g><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/><a/></g>";
    QDomDocument dom = parse(("<svg>" + children + "</svg>").toUtf8().constData());
    const QDomElement root = dom.documentElement();
    const QDomNode a = root.childNodes().at(1).childNodes().at(12);
    const QDomNode b = root.childNodes().at(11).childNodes().at(2);
    EXPECT_EQ(SvgElement(a, root).id(), "112");
    EXPECT_EQ(SvgElement(b, root).id(), "112");
    EXPECT_NE(SvgElement(a, root).location(), SvgElement(b, root).location());
}

TEST(SvgElement, ShowRespectsAnAncestorsVisibility)
{
    QDomDocument dom = parse("<svg><g visibility=\"visible\"><use/></g><use visibility=\"hidden\"/></svg>");
    const QDomElement root = dom.documentElement();
    const QDomNodeList uses = dom.elementsByTagName("use");
    // The group already carries a visibility, so hiding this use writes no attribute on it. The
    // second use has no such ancestor and gets its own value replaced. The node list refers to the
    // same tree, so it shows both results.
    SvgElement(uses.at(0), root).show(root, false);
    SvgElement(uses.at(1), root).show(root, true);
    EXPECT_FALSE(uses.at(0).toElement().hasAttribute("visibility"));
    EXPECT_EQ(uses.at(1).toElement().attribute("visibility"), "visible");
}

TEST(SvgElement, AStalePathChangesNothing)
{
    QDomDocument dom = parse("<svg><g><rect/></g></svg>");
    const QDomElement root = dom.documentElement();
    SvgElement element(dom.elementsByTagName("rect").at(0), root);
    QDomDocument other = parse("<svg/>");
    // The path is 0, 0, but this root has no children. The lookup gives a null node, and the three
    // changes below must then do nothing.
    EXPECT_TRUE(element.findNode(other.documentElement()).isNull());
    element.setAttribute(other.documentElement(), "fill", "red");
    element.removeAttribute(other.documentElement(), "fill");
    element.show(other.documentElement(), true);
    // An indent of -1 adds no line breaks or spaces, which lets the text be compared exactly.
    EXPECT_EQ(other.toString(-1), "<svg/>");
}

} // namespace
