/*
 * Turns doubles into Base64 text and back through QDataStream, and owns the single
 * XmlStringHolder.
 */
#include "serialize/XMLHelper.h"

#include <QByteArray>

XmlStringHolder const& XmlStringHolder::Get()
{
    static XmlStringHolder const holder;
    return holder;
}

namespace XMLHelper {

QString DoubleToBase64(double value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return QString::fromLatin1(bytes.toBase64());
}

double DoubleFromBase64(QStringRef const& text)
{
    QByteArray const bytes = QByteArray::fromBase64(text.toLatin1());
    // fromBase64 skips characters outside the Base64 alphabet, so damaged text shows here only
    // through its length.
    if (bytes.size() < 8)
        return 0.0;
    QDataStream stream(bytes);
    double value = 0.0;
    stream >> value;
    return value;
}

} // namespace XMLHelper
