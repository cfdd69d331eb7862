/*
 * Finds the stored size and the Exif orientation of a JPEG or PNG by walking its header blocks,
 * without decoding any pixels. ReadPictureHeader picks the walker by signature; the walker steps
 * from block to block by their declared lengths and hands an Exif body to TiffOrientation. Lengths
 * and offsets come from the file, so they are checked through Bytes before they are followed. A
 * walk that meets a damaged block stops and returns what it has found so far.
 */
#include "PictureHeader.h"

#include <cstring>

namespace Korrin {
namespace ClientAPI {

namespace {

// Reads big- or little-endian numbers inside [data, data + size); out of range reads give 0.
class Bytes
{
public:
    Bytes(const std::uint8_t* data, std::size_t size, bool littleEndian = false)
        : m_data(data)
        , m_size(size)
        , m_little(littleEndian)
    { }

    // Subtracts instead of adding so that a huge offset or count can not wrap round. With size 10,
    // at 8 and count 4 it tests 4 <= 2 and refuses.
    bool Has(std::size_t at, std::size_t count) const { return at <= m_size && count <= m_size - at; }
    unsigned U16(std::size_t at) const
    {
        if (!Has(at, 2))
            return 0;
        const unsigned a = m_data[at], b = m_data[at + 1];
        return m_little ? a | b << 8 : a << 8 | b;
    }
    std::uint32_t U32(std::size_t at) const
    {
        if (!Has(at, 4))
            return 0;
        // The byte order also decides which half comes first: little-endian 08 00 00 00 has its
        // high half at +2 and gives 8.
        const std::uint32_t high = U16(m_little ? at + 2 : at), low = U16(m_little ? at : at + 2);
        return high << 16 | low;
    }
    bool Matches(std::size_t at, const char* text, std::size_t count) const
    {
        return Has(at, count) && std::memcmp(m_data + at, text, count) == 0;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    bool m_little;
};

constexpr unsigned kOrientationTag = 0x0112;
constexpr unsigned kTypeShort = 3;
constexpr unsigned kTypeLong = 4;

// The orientation of the first image directory of a TIFF structure (the body of an Exif block); 1 when it has none.
int TiffOrientation(const std::uint8_t* data, std::size_t size)
{
    const Bytes order(data, size);
    bool little = false;
    if (order.Matches(0, "II", 2))
        little = true;
    else if (!order.Matches(0, "MM", 2))
        return 1;
    const Bytes tiff(data, size, little);
    if (tiff.U16(2) != 42)
        return 1;
    // Offsets in a TIFF structure count from its byte order mark, so `data` must start there, past
    // any "Exif" prefix.
    const std::uint32_t directory = tiff.U32(4);
    if (!tiff.Has(directory, 2))
        return 1;
    const unsigned entries = tiff.U16(directory);
    for (unsigned i = 0; i < entries; ++i) {
        // Two bytes of entry count, then 12 per entry: with the directory at 8, entry 1 starts at
        // 22.
        const std::size_t entry = directory + 2 + std::size_t(12) * i;
        if (!tiff.Has(entry, 12))
            break;
        if (tiff.U16(entry) != kOrientationTag || tiff.U32(entry + 4) < 1)
            continue;
        const unsigned type = tiff.U16(entry + 2);
        // A short fills only the first two of the four value bytes. Big-endian 00 06 00 00 is 6 as
        // a short but would be 393216 as a long.
        const std::uint32_t value = type == kTypeShort ? tiff.U16(entry + 8)
            : type == kTypeLong                        ? tiff.U32(entry + 8)
                                                       : 0;
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

PictureHeader ReadJpeg(const std::uint8_t* data, std::size_t size)
{
    PictureHeader header;
    const Bytes bytes(data, size);
    bool sized = false, oriented = false;
    std::size_t at = 2; // after the start of image
    while (!(sized && oriented) && bytes.Has(at, 2)) {
        if (data[at] != 0xFF)
            break; // not a marker where one must be: damaged
        const unsigned marker = data[at + 1];
        at += 2;
        // Steps back one byte so that the second 0xFF can open the real marker: FF FF E1 is read
        // next as FF E1.
        if (marker == 0xFF) { // fill byte
            --at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue; // markers without a segment
        if (marker == 0xD9 || marker == 0xDA)
            break; // the end, or the picture's data: every header segment comes before
        // The length includes its own two bytes. With 16 at offset 4, the payload is bytes 6 to 19
        // and the next marker is at 20. A cut-off length field reads as 0 and ends the walk.
        const unsigned length = bytes.U16(at);
        if (length < 2 || !bytes.Has(at, length))
            break;
        const std::uint8_t* segment = data + at + 2;
        const std::size_t segmentSize = length - 2;
        // C4, C8 and CC lie in the frame header range but are not frame headers, so no size may be
        // taken from them.
        const bool frameStart = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // The payload starts with one byte of sample precision, then height before width, hence
        // the five bytes needed.
        if (frameStart && !sized && segmentSize >= 5) {
            const Bytes frame(segment, segmentSize);
            header.height = frame.U16(1);
            header.width = frame.U16(3);
            sized = true;
        } else if (marker == 0xE1 && !oriented && Bytes(segment, segmentSize).Matches(0, "Exif\0\0", 6)) {
            // APP1 also carries other metadata such as XMP, so the prefix has to match first; that
            // match also keeps the subtraction from going below 0.
            header.exifOrientation = TiffOrientation(segment + 6, segmentSize - 6);
            oriented = true;
        }
        at += length;
    }
    return header;
}

PictureHeader ReadPng(const std::uint8_t* data, std::size_t size)
{
    PictureHeader header;
    const Bytes bytes(data, size);
    std::size_t at = 8; // after the signature
    // A chunk is a 4-byte length, a 4-byte type, the body and a 4-byte check sum. The walk goes on
    // past the picture data because eXIf may follow it.
    while (bytes.Has(at, 8)) {
        const std::uint32_t length = bytes.U32(at);
        const std::size_t body = at + 8;
        if (!bytes.Has(body, length))
            break;
        if (bytes.Matches(at + 4, "IHDR", 4) && length >= 8) {
            header.width = bytes.U32(body);
            header.height = bytes.U32(body + 4);
        } else if (bytes.Matches(at + 4, "eXIf", 4)) {
            // Some writers keep the JPEG segment's "Exif" prefix.
            const std::size_t skip = Bytes(data + body, length).Matches(0, "Exif\0\0", 6) ? 6 : 0;
            header.exifOrientation = TiffOrientation(data + body + skip, length - skip);
        } else if (bytes.Matches(at + 4, "IEND", 4)) {
            break;
        }
        // A 13-byte IHDR at 8 has its body at 16 and its successor at 33. An `at` beyond the end
        // is caught by the loop's Has.
        at = body + length + 4; // and the check sum
    }
    return header;
}

} // namespace

// Values 5 to 8 turn the picture a quarter, so its shown width and height are the stored ones
// swapped.
Orientation OrientationOfExif(int value)
{
    switch (value) {
    case 2:
        return { 0, true };
    case 3:
        return { 180, false };
    case 4:
        return { 180, true };
    // The turn takes the top left corner to the top right and the flip takes it back, so rows
    // become columns.
    case 5:
        return { 90, true };
    case 6:
        return { 90, false };
    case 7:
        return { 270, true };
    case 8:
        return { 270, false };
    default:
        return {};
    }
}

PictureHeader ReadPictureHeader(const std::uint8_t* data, std::size_t size)
{
    const Bytes bytes(data, size);
    if (bytes.Matches(0, "\xFF\xD8", 2))
        return ReadJpeg(data, size);
    if (bytes.Matches(0, "\x89PNG\r\n\x1A\n", 8))
        return ReadPng(data, size);
    return {};
}

} // namespace ClientAPI
} // namespace Korrin
