/*
 * Maps each supported C++ type to XML attributes and back, choosing the form at compile time. On
 * the writing side MakeAll puts the type attribute from MakeType before the value attributes from
 * MakeValue, while MakeRequired gives only the attributes that identify an element. On the reading
 * side ParseValue first demands the same type attribute, then takes the value through ExtractValue
 * and String2Value. The branches of MakeValue and ParseValue for one type must agree on attribute
 * names and text form, because nothing else ties writing to reading.
 */
#pragma once

// What the XML archive writer and reader share about each kind of value: its type name, the attributes that carry it,
// and how to read it back from them. Nothing here touches a stream.

#include "serialize/Tokens.h"
#include "serialize/XmlStringHolder.h"

#include "Types/String.h"

#include <QDataStream>
#include <QStringRef>
#include <QXmlStreamAttributes>

#include <string>
#include <type_traits>

// A picture in the XML archive: the name under which its content hook stored it.
struct ImageRef
{
    QString name;
};

namespace XMLHelper {

// True for the three tokens that have a matching end token. ObjectRef and the plain values have
// none, so they give false.
template <class T>
inline constexpr bool IsOpenTagKind
    = std::is_same_v<T,
          Serialize::BodyStart> || std::is_same_v<T, Serialize::ArrayStart> || std::is_same_v<T, Serialize::ItemStart>;

template <class T> bool IsOpenTag(T const&)
{
    return IsOpenTagKind<T>;
}

// The names are part of the archive format: ParseValue compares them exactly, so changing one
// makes elements written earlier unreadable. A type without a branch fails to compile at the
// static_assert.
template <class T> QString Type2TypeName()
{
    if constexpr (std::is_same_v<T, bool>)
        return QStringLiteral("bool");
    else if constexpr (std::is_same_v<T, int>)
        return QStringLiteral("int32_t");
    else if constexpr (std::is_same_v<T, unsigned int>)
        return QStringLiteral("uint32_t");
    else if constexpr (std::is_same_v<T, long long>)
        return QStringLiteral("int64_t");
    else if constexpr (std::is_same_v<T, unsigned long long>)
        return QStringLiteral("uint64_t");
    else if constexpr (std::is_same_v<T, double>)
        return QStringLiteral("double");
    else if constexpr (std::is_same_v<T, std::string>)
        return QStringLiteral("String");
    else if constexpr (std::is_same_v<T, Types::String const*>)
        return QStringLiteral("StringPtr");
    else if constexpr (std::is_same_v<T, ImageRef>)
        return QStringLiteral("ImageRef");
    else if constexpr (std::is_same_v<T, Serialize::ObjectRef>)
        return QStringLiteral("ObjectRef");
    else if constexpr (std::is_same_v<T, Serialize::ArrayStart>)
        return QStringLiteral("Array");
    else if constexpr (std::is_same_v<T, Serialize::ItemStart>)
        return XmlStringHolder::Get().item;
    else
        static_assert(std::is_same_v<T, Serialize::BodyStart>, "not a value kind of the XML archive");
    return QString(); // a body's type is the archive name its token carries (MakeType)
}

// The text of a double keeps six significant digits, so 1.23456789 becomes "1.23457"; MakeValue
// adds the exact bytes beside it. Integers are written in decimal, which is the base String2Value
// reads.
template <class T> QString Value2String(T const& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("1") : QStringLiteral("0");
    else if constexpr (std::is_same_v<T, double>)
        return QString::number(value, 'g', 6);
    else if constexpr (std::is_same_v<T, std::string>)
        return QString::fromUtf8(value.c_str()); // up to the first zero byte
    else
        return QString::number(value);
}

// Returns whether the text could be read. A number goes into a local first, so text that is
// malformed or out of range for the type leaves the target as it was.
template <class T> bool String2Value(T& target, QStringRef const& text)
{
    bool ok = false;
    if constexpr (std::is_same_v<T, bool>) {
        // Any nonzero integer counts as true, so "2" reads as true, while the word "true" does not
        // read at all.
        int const number = text.toInt(&ok, 10);
        if (ok)
            target = number != 0;
    } else if constexpr (std::is_same_v<T, std::string>) {
        // Cuts at the first zero character, matching the writer, which stops at the first zero
        // byte.
        QString const whole = text.toString();
        int const zero = whole.indexOf(QChar(0));
        target = (zero < 0 ? whole : whole.left(zero)).toStdString();
        ok = true;
    } else if constexpr (std::is_same_v<T, QString>) {
        target = text.toString();
        ok = true;
    } else {
        T number {};
        if constexpr (std::is_same_v<T, int>)
            number = text.toInt(&ok, 10);
        else if constexpr (std::is_same_v<T, unsigned int>)
            number = text.toUInt(&ok, 10);
        else if constexpr (std::is_same_v<T, long long>)
            number = text.toLongLong(&ok, 10);
        else
            number = text.toULongLong(&ok, 10);
        if (ok)
            target = number;
    }
    return ok;
}

inline QXmlStreamAttributes DefaultMakeValue(QString const& name, QString const& value)
{
    QXmlStreamAttributes attributes;
    attributes.append(name, value);
    return attributes;
}

// For a body the type comes from the token's typeName and not from T, so the token must carry the
// class name when reading as well as when writing.
template <class T> QXmlStreamAttribute MakeType(T const& value)
{
    if constexpr (std::is_same_v<T, Serialize::BodyStart>)
        return QXmlStreamAttribute(XmlStringHolder::Get().type, QString::fromUtf8(value.typeName));
    else
        return QXmlStreamAttribute(XmlStringHolder::Get().type, Type2TypeName<T>());
}

// The eight bytes of a double as QDataStream writes them by default (big-endian IEEE 754), in Base64.
QString DoubleToBase64(double value);
// Fewer than eight bytes read as 0.0; bytes after the eighth are ignored.
double DoubleFromBase64(QStringRef const& text);

template <class T> QXmlStreamAttributes MakeValue(T const& value)
{
    XmlStringHolder const& names = XmlStringHolder::Get();
    if constexpr (std::is_same_v<T, double>) {
        // Both forms are written, but ParseValue restores the number from binaryData alone, so the
        // rounded text never costs precision.
        QXmlStreamAttributes attributes = DefaultMakeValue(names.value, Value2String(value));
        attributes.append(names.binaryData, DoubleToBase64(value));
        return attributes;
    } else if constexpr (std::is_same_v<T, Types::String const*>) {
        // A separate flag keeps a null pointer apart from an empty string: null gives isNull="1"
        // and no value attribute, an empty string gives isNull="0" with an empty value.
        QXmlStreamAttributes attributes = DefaultMakeValue(names.isNull, value ? "0" : "1");
        if (value)
            attributes.append(names.value, *value);
        return attributes;
    } else if constexpr (std::is_same_v<T, ImageRef>) {
        return DefaultMakeValue(names.ref, value.name);
    } else if constexpr (std::is_same_v<T, Serialize::ObjectRef>) {
        return DefaultMakeValue(names.value, QString::number(value.objectId.value()));
    } else if constexpr (std::is_same_v<T, Serialize::BodyStart>) {
        // Dereferences the token's objectId, so a body token must point at an id before it gets
        // here.
        return DefaultMakeValue(names.objectId, QString::number(value.objectId->value()));
    } else if constexpr (std::is_same_v<T, Serialize::ArrayStart>) {
        return DefaultMakeValue(names.size, QString::number(value.count));
    } else if constexpr (std::is_same_v<T, Serialize::ItemStart>) {
        return DefaultMakeValue(names.index, QString::number(static_cast<unsigned int>(value.index)));
    } else {
        return DefaultMakeValue(names.value, Value2String(value));
    }
}

template <class T> QXmlStreamAttributes MakeAll(T const& value)
{
    QXmlStreamAttributes attributes = MakeValue(value);
    attributes.prepend(MakeType(value));
    return attributes;
}

// An array's items all share one type, so the type alone cannot tell them apart and an item also
// needs its index: the third asks for type "Item" and index "3". Other kinds ask for the type
// only, since their remaining attributes hold the data still to be read.
template <class T> QXmlStreamAttributes MakeRequired(T const& value)
{
    if constexpr (std::is_same_v<T, Serialize::ItemStart>) {
        return MakeAll(value);
    } else {
        QXmlStreamAttributes attributes;
        attributes.append(MakeType(value));
        return attributes;
    }
}

// A missing attribute and unreadable text both give false, and the target then keeps its value.
template <class T> bool ExtractValue(T& target, QString const& name, QXmlStreamAttributes const& attributes)
{
    if (!attributes.hasAttribute(name))
        return false;
    return String2Value(target, attributes.value(name));
}

// Reads a value from an element's attributes, giving false when the type differs or a needed
// attribute is absent or unreadable. For a body or an item the target is also input: typeName or
// index must be set beforehand, because they are compared with the attributes.
template <class T> bool ParseValue(T& target, QXmlStreamAttributes const& attributes)
{
    XmlStringHolder const& names = XmlStringHolder::Get();
    // Cleared before any check, so the caller sees null after every failure and never a stale
    // pointer.
    if constexpr (std::is_same_v<T, Types::String const*>)
        target = nullptr;
    QXmlStreamAttribute const type = MakeType(target);
    if (!attributes.contains(type))
        return false;

    if constexpr (std::is_same_v<T, double>) {
        if (!attributes.hasAttribute(names.binaryData))
            return false;
        target = DoubleFromBase64(attributes.value(names.binaryData));
        return true;
    } else if constexpr (std::is_same_v<T, Types::String const*>) {
        int isNull = 0;
        if (!ExtractValue(isNull, names.isNull, attributes))
            return false;
        // A null string is a successful read: the target stays null and no value attribute is
        // looked for.
        if (isNull != 0)
            return true;
        if (!attributes.hasAttribute(names.value))
            return false;
        // Allocates a new string on each successful read of a non-null value; the caller receives
        // the pointer and has to see to its lifetime.
        target = new Types::String(attributes.value(names.value).toString());
        return true;
    } else if constexpr (std::is_same_v<T, ImageRef>) {
        return ExtractValue(target.name, names.ref, attributes);
    } else if constexpr (std::is_same_v<T, Serialize::ObjectRef>) {
        unsigned long long id = 0;
        if (!ExtractValue(id, names.value, attributes))
            return false;
        target.objectId = Serialize::ObjectId(id);
        return true;
    } else if constexpr (std::is_same_v<T, Serialize::BodyStart>) {
        // Checks only that the id is present and reads as a number. The number is dropped and the
        // token's objectId pointer is left alone, so a caller that needs the id must extract it
        // itself.
        unsigned long long id = 0;
        return ExtractValue(id, names.objectId, attributes);
    } else if constexpr (std::is_same_v<T, Serialize::ArrayStart>) {
        return ExtractValue(target.count, names.size, attributes);
    } else if constexpr (std::is_same_v<T, Serialize::ItemStart>) {
        // The index is checked and not stored: with target.index at 3, an element carrying index
        // "4" is refused.
        unsigned int index = 0;
        return ExtractValue(index, names.index, attributes) && index == static_cast<unsigned int>(target.index);
    } else {
        return ExtractValue(target, names.value, attributes);
    }
}

} // namespace XMLHelper
