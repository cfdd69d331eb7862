#pragma once

#include <QString>

// The fixed names and numbers of the project bundle, held once for the process and built on first use.
class StringHolder
{
public:
    static StringHolder const& Get();

    int const unknownVersion = 0;
    int const minVersion = 2;
    int const maxVersion = 3; // also the version written
    QString const obsoleteMarker { QStringLiteral("v0.0001") };
    QString const versionsEntry { QStringLiteral("versions.xml") };
    QString const projectEntry { QStringLiteral("project.xml") };
    QString const versionsElement { QStringLiteral("versions") };
    QString const projectElement { QStringLiteral("project") };
    QString const fileAttribute { QStringLiteral("file") };
    QString const versionAttribute { QStringLiteral("version") };
    QString const emptyImage { QStringLiteral("empty") };

    // What a bundle reader takes in at most: a bundle's entry count, and the unpacked size of each kind of entry.
    int const maxEntries = 100000;
    qint64 const maxVersionsSize = qint64(1) << 20;
    qint64 const maxProjectSize = qint64(64) << 20;
    qint64 const maxImageSize = qint64(64) << 20;
    // A small PNG can declare a huge picture. The pictures of a project are clip thumbnails, 114 x 114 at most, and
    // a clip has one: a picture whose header declares a larger side refuses the bundle before any picture is
    // decoded, so what the pictures decode to stays within 114 x 114 pixels a clip.
    int const maxPictureSide = 114;

private:
    StringHolder() = default;
};
