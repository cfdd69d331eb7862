/*
 * Builds small SVG titles, renders drawing code into an image, and reads back attributes and
 * colours for the tests.
 */
#pragma once

#include <gtest/gtest.h>

#include "KQt/Scene/SvgDocument.h"

#include <QColor>
#include <QDomDocument>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdlib>

namespace SvgTest {

// An attribute of the index-th element of that name in the document's current text; null when absent.
inline QString attributeOf(const ::SvgDocument& document, const QString& name, int index, const QString& attribute)
{
    // The text is parsed anew on each call, so earlier changes to the document are seen. An index
    // past the last element also ends in a null string, so a null result does not prove that the
    // element exists.
    QDomDocument dom;
    dom.setContent(document.text());
    return dom.elementsByTagName(name).at(index).toElement().attribute(attribute);
}

// A 100 x 100 title around the given content.
inline QString svg(const QString& body, const QString& viewBox = QStringLiteral("0 0 100 100"))
{
    // Both placeholders are filled in a single pass, so a percent sign followed by a digit inside
    // the body is not replaced.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          "width=\"100\" height=\"100\" viewBox=\"%2\">%1</svg>")
        .arg(body, viewBox);
}

template <class Drawable> QImage render(Drawable&& draw, int size = 100)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Clearing it lets tests read alpha 0 as untouched.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter);
    return image;
}

inline ::testing::AssertionResult colorNear(QRgb actual, const QColor& expected, int tolerance = 2)
{
    // fromRgba keeps the alpha, which the plain QRgb constructor of QColor drops. Each of the four
    // channels may differ by up to the tolerance: with 2, a blue of 253 passes for 255 and 252
    // does not.
    const QColor a = QColor::fromRgba(actual);
    if (std::abs(a.red() - expected.red()) <= tolerance && std::abs(a.green() - expected.green()) <= tolerance
        && std::abs(a.blue() - expected.blue()) <= tolerance && std::abs(a.alpha() - expected.alpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << qPrintable(a.name(QColor::HexArgb)) << " expected "
                                         << qPrintable(expected.name(QColor::HexArgb));
}

} // namespace SvgTest
