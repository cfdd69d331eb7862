// The whole of an XML tree as one text, to hold two readings of a document against each other.
#pragma once

#include "serialize/XmlTree.h"

#include <QString>

namespace SerializeTest {

inline void dumpElement(Serialize::XmlTree const& tree, int element, QString& out)
{
    out += '<' + tree.Name(element);
    for (QXmlStreamAttribute const& attribute : tree.Attributes(element))
        out += ' ' + attribute.qualifiedName().toString() + "=[" + attribute.value().toString() + ']';
    out += '>';
    for (int child = tree.FirstChild(element); child != Serialize::XmlTree::none; child = tree.NextSibling(child))
        dumpElement(tree, child, out);
    out += "</>";
}

inline QString dump(Serialize::XmlTree const& tree)
{
    QString out = tree.ErrorString() + '|';
    dumpElement(tree, Serialize::XmlTree::root, out);
    return out;
}

} // namespace SerializeTest
