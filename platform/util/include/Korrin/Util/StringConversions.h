#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace Korrin {
namespace Util {

// Conversions between Qt and standard containers. Byte conversions are exact, zero bytes included; thread-safe.
QString Utf8ToQString(const std::string& text);
std::string QStringToUtf8(const QString& text);
std::vector<unsigned char> QByteArrayToVectorByte(const QByteArray& bytes);
QByteArray VectorByteToQByteArray(const std::vector<unsigned char>& bytes);
// The text of an HTML fragment without its markup, as a rich-text document reads it. GUI thread only (Qt's text
// documents).
QString PlainTextFromHtml(const QString& html);

} // namespace Util
} // namespace Korrin
