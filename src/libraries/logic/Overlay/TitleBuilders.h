#pragma once

// The builders of the built-in title presets: the rich text of text items, the SVG text of stock pictures and the
// placement of items in the 1280 x 720 frame of titles. Stateless; the two HTML templates are constants.
//
// The templates insert text and font family as they are, without escaping: only constants pass through them. User
// text must be escaped (QString::toHtmlEscaped) before it is given to createTitleLine.

#include "Types/Transform.h"

#include <QString>
#include <QStringList>

#include <string>

namespace Overlay {

// Alignment of a text line: 0 left, 2 right, 3 justify; 1 and every other value centre.
using TextAlignTypes = int;

// One paragraph: %1 text, %2 font family, %3 size in points, %4 text colour, %5 background colour, %6 alignment.
extern const QString s_defaultHtmlTemplateOneLine6;
// A whole rich-text document as Qt writes it, with its body as %1.
extern const QString s_defaultHtmlTemplateMultiline;

QString defaultFont();

// Colours are 0xAARRGGBB.
QString createTitleLine(const QString& text, const QString& fontFamily, int size, unsigned int colour,
    unsigned int backgroundColour, TextAlignTypes align);
// The paragraph of createTitleLine as a whole document, in UTF-8.
std::string createTitleText(const QString& text, const QString& fontFamily, int size, unsigned int colour,
    unsigned int backgroundColour, TextAlignTypes align);
// The paragraphs back to back, without the document around them, in UTF-8.
std::string createTitleMultilineText(const QStringList& lines);

// Rotation by `angle` degrees (clockwise on screen), then the scale, then the move to (x, y).
Types::Transform createItemTransform(double x, double y, double scaleX, double scaleY, double angle);

// The folder of the stock SVG titles, with a trailing "/".
QString stockTitlesFolder();
// The text of a stock SVG title, up to its first zero byte; empty when the file cannot be read. A file that is missing
// or is no SVG picture is logged once per call as a WARNING.
std::string createSvgText(const QString& fileName);

} // namespace Overlay
