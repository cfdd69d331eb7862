/*
 * Turns plain values into what a title item stores: HTML for texts, SVG source for pictures and a
 * transform for the place. Texts are assembled from two templates, the paragraph and the document
 * around it. Pictures are read from the stock folder and checked, with problems logged and never
 * thrown from here.
 */
#include "logic/Overlay/TitleBuilders.h"

#include "settings/Settings.h"

#include "Korrin/Util/StringConversions.h"

#include <glog/logging.h>

#include <QFile>
#include <QSvgRenderer>

namespace Overlay {

// The arguments go by number and not by position: %1 is the text, %2 the family, %3 the size, %4
// and %5 the two colours, and %6, though it stands first, the alignment.
const QString s_defaultHtmlTemplateOneLine6 = QStringLiteral(
    "<p align=\"%6\" style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
    "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-family:'%2'; font-size:%3pt; color:%4; "
    "background-color:%5; \">%1</span></p>");

const QString s_defaultHtmlTemplateMultiline = QStringLiteral(
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">"
    "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">p, li { white-space: pre-wrap; "
    "}</style></head><body style=\" font-family:'MS Shell Dlg 2'; font-size:8.25pt; font-weight:400; "
    "font-style:normal;\">%1</body></html>");

namespace {

// Splits 0xAARRGGBB and scales alpha to 0..1: 0xFFFFFF00 gives rgba(255,255,0,1) and 0 gives
// rgba(0,0,0,0).
QString colourText(unsigned int c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg((c >> 16) & 255)
        .arg((c >> 8) & 255)
        .arg(c & 255)
        .arg(QString::number((c >> 24) / 255.0, 'g', 6));
}

QString alignmentWord(TextAlignTypes align)
{
    switch (align) {
    case 0:
        return QStringLiteral("left");
    case 2:
        return QStringLiteral("right");
    case 3:
        return QStringLiteral("justify");
    // Takes 1 as well as any unknown value.
    default:
        return QStringLiteral("center");
    }
}

} // namespace

QString defaultFont()
{
    return QStringLiteral("Lucida Grande");
}

QString createTitleLine(const QString& text, const QString& fontFamily, int size, unsigned int colour,
    unsigned int backgroundColour, TextAlignTypes align)
{
    // One pass over all six placeholders: a "%n" inside the text or the family is not replaced again.
    return s_defaultHtmlTemplateOneLine6.arg(text, fontFamily, QString::number(size), colourText(colour),
        colourText(backgroundColour), alignmentWord(align));
}

std::string createTitleText(const QString& text, const QString& fontFamily, int size, unsigned int colour,
    unsigned int backgroundColour, TextAlignTypes align)
{
    return Korrin::Util::QStringToUtf8(s_defaultHtmlTemplateMultiline.arg(
        createTitleLine(text, fontFamily, size, colour, backgroundColour, align), 0));
}

std::string createTitleMultilineText(const QStringList& lines)
{
    return Korrin::Util::QStringToUtf8(lines.join(QString()));
}

Types::Transform createItemTransform(double x, double y, double scaleX, double scaleY, double angle)
{
    // The last row moves the item's origin to (x, y). The rotation added afterwards acts on the
    // item first, before scale and shift, so it leaves that point in place.
    QTransform transform(scaleX, 0, 0, 0, scaleY, 0, x, y, 1);
    if (angle != 0)
        transform.rotate(angle);
    return Types::Transform::fromQTransform(transform);
}

QString stockTitlesFolder()
{
    return Settings::stockTitlesSvgPath();
}

std::string createSvgText(const QString& fileName)
{
    // Joined without a separator, so the folder path must end with one.
    const QString path = stockTitlesFolder() + fileName;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        LOG(WARNING) << "The stock title picture " << path.toStdString() << " can not be read ("
                     << file.errorString().toStdString() << "); its title item stays empty";
        return std::string();
    }
    QByteArray bytes = file.readAll();
    // Anything from the first zero byte on is dropped before the check and the return.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QSvgRenderer renderer;
    renderer.setFramesPerSecond(0); // a check only: no animation timer
    // The result only decides about the warning: the text is returned either way.
    if (!renderer.load(bytes))
        LOG(WARNING) << "The stock title picture " << path.toStdString()
                     << " is no SVG picture that can be drawn; its title item draws nothing";
    // Decoding and encoding again makes the result valid UTF-8, with malformed bytes replaced.
    return Korrin::Util::QStringToUtf8(QString::fromUtf8(bytes));
}

} // namespace Overlay
