#pragma once

#include <QString>

// The fixed element and attribute names of the XML archive, held once for the process. Built on first use, so no
// static initialisation order can reach it half-built.
class XmlStringHolder
{
public:
    static XmlStringHolder const& Get();

    QString const archive { QStringLiteral("Archive") };
    QString const rootObject { QStringLiteral("RootObject") };
    QString const rootRef { QStringLiteral("RootRef") };
    QString const type { QStringLiteral("type") };
    QString const value { QStringLiteral("value") };
    QString const binaryData { QStringLiteral("binaryData") };
    QString const ref { QStringLiteral("ref") };
    QString const objectId { QStringLiteral("objectId") };
    QString const size { QStringLiteral("size") };
    QString const isNull { QStringLiteral("isNull") };
    QString const item { QStringLiteral("Item") };
    QString const index { QStringLiteral("index") };

private:
    XmlStringHolder() = default;
};
