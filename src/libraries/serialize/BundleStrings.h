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

    // What a bundle reader takes in at most: a bundle's entry count, and the unpacked size of each kind of entry (for
    // pictures, below).
    int const maxEntries = 100000;
    qint64 const maxVersionsSize = qint64(1) << 20;
    qint64 const maxProjectSize = qint64(64) << 20;
    // A small PNG can declare a huge picture. The pictures of a project are clip thumbnails, 114 x 114 at most, and
    // a clip has one: a picture whose header declares a larger side refuses the bundle before any picture is
    // decoded, so what the pictures decode to stays within 114 x 114 pixels a clip.
    int const maxPictureSide = 114;
    // A picture entry holds no more than the size its PNG header declares can take: every pixel stored raw at the
    // widest sample (four channels of 16 bits), a filter byte for each row of each interlace pass, the framing of
    // deflate's stored blocks and of the chunks, and room for a few small ancillary chunks (text, a colour profile).
    // Anything beyond is not picture, and is refused from the zip's directory before it is unpacked. A preview of
    // 114 x 114 may take 167 KiB; the program writes its previews in a few tens of kilobytes.
    qint64 const maxPictureBytesPerPixel = 8;
    qint64 const pictureChunkRoom = qint64(64) << 10;
    // What the picture entries of one bundle may unpack to in all: room for 1,500 previews as large as a preview can
    // be, or for the previews of some ten thousand clips (about what a project entry at its limit holds) as the
    // program writes them, a few to twenty kilobytes each. Weighed from the zip's directory before any picture is
    // unpacked, and again as they are.
    qint64 const maxPicturesSize = qint64(256) << 20;

private:
    StringHolder() = default;
};
