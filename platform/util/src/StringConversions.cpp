/*
 * Converts strings and byte arrays between Qt and standard types by copying, and reduces HTML to
 * plain text.
 */
#include "Korrin/Util/StringConversions.h"

#include <QTextDocumentFragment>

namespace Korrin {
namespace Util {

QString Utf8ToQString(const std::string& text)
{
    // The explicit length keeps embedded zero bytes; it must fit an int.
    return QString::fromUtf8(text.data(), int(text.size()));
}

std::string QStringToUtf8(const QString& text)
{
    // The named array keeps the buffer alive until the string has copied it.
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

std::vector<unsigned char> QByteArrayToVectorByte(const QByteArray& bytes)
{
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.constData());
    return std::vector<unsigned char>(begin, begin + bytes.size());
}

QByteArray VectorByteToQByteArray(const std::vector<unsigned char>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

QString PlainTextFromHtml(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText();
}

} // namespace Util
} // namespace Korrin
