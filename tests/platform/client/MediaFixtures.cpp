/*
 * Makes the media files that tests read and tells from decoded frames what they show. Files come
 * from an ffmpeg recipe or are put together byte by byte, and stay in one folder, where later
 * calls and other test processes find them again. Each is written under a partial name and then
 * renamed, so a file under its final name is complete. The pictures carry their own answer, a
 * frame number in black and white stripes or coloured edges, which the reading functions get back
 * from the pixels. Failures to make a file are thrown as std::runtime_error.
 */
#include "MediaFixtures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

extern "C" {
#include <libavutil/crc.h>
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <vector>

namespace MediaFixtures {

namespace {

// CodedVideo draws this many stripes and ReadFrameNumber reads as many, so both must use the same
// value. Twelve bits tell frames 0 to 4095 apart; frame 4096 looks like frame 0 again.
constexpr int kCodeBits = 12;

QString Folder()
{
    const QString folder = QStringLiteral(MEDIA_FIXTURE_DIR);
    QDir().mkpath(folder);
    return folder;
}

QByteArray Of(std::initializer_list<char> bytes)
{
    // The size is passed along because the bytes may be zero, where a plain C string would end.
    return QByteArray(bytes.begin(), int(bytes.size()));
}

// The TIFF structure of an Exif block whose first directory holds only the orientation.
QByteArray ExifOrientationBlock(int orientation, bool littleEndian)
{
    const auto u16 = [littleEndian](unsigned value) {
        const char high = char(value >> 8 & 0xFF), low = char(value & 0xFF);
        return littleEndian ? Of({ low, high }) : Of({ high, low });
    };
    // The order of the two halves follows the byte order too: 8 is 08 00 00 00 in little endian
    // and 00 00 00 08 in big endian.
    const auto u32 = [&](unsigned value) {
        return littleEndian ? u16(value & 0xFFFF) + u16(value >> 16) : u16(value >> 16) + u16(value & 0xFFFF);
    };
    QByteArray tiff(littleEndian ? "II" : "MM");
    tiff += u16(42) + u32(8); // the first directory right after the header
    tiff += u16(1); // one entry: orientation, a SHORT, one value, kept in the entry
    // The value field is four bytes wide and a SHORT fills its first two, so the padding comes
    // after it in either byte order. Orientation 6 in little endian ends in 06 00 00 00.
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(unsigned(orientation)) + u16(0);
    tiff += u32(0); // no further directory
    return tiff;
}

QByteArray BigEndian32(quint32 value)
{
    return Of({ char(value >> 24), char(value >> 16 & 0xFF), char(value >> 8 & 0xFF), char(value & 0xFF) });
}

QByteArray PngChunk(const QByteArray& type, const QByteArray& body)
{
    const QByteArray typed = type + body;
    // The check sum covers the type and the body but not the length. av_crc neither starts from
    // all ones nor inverts its result, both of which PNG asks for, hence the start value and the
    // final XOR.
    const quint32 crc = av_crc(av_crc_get_table(AV_CRC_32_IEEE_LE), 0xFFFFFFFFu,
                            reinterpret_cast<const uint8_t*>(typed.constData()), std::size_t(typed.size()))
        ^ 0xFFFFFFFFu;
    return BigEndian32(quint32(body.size())) + typed + BigEndian32(crc);
}

// Writes `bytes` to `target` unless it is there, through a partial file as Generate does.
std::string Store(const QString& target, const QByteArray& bytes)
{
    // An existing file is kept without comparing its bytes, so the name must tell apart whatever
    // contents can differ.
    if (QFile::exists(target))
        return target.toStdString();
    const QString partial = target + ".partial-" + QString::number(QCoreApplication::applicationPid());
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("Can not write " + partial.toStdString());
    file.close();
    // QFile::rename does not overwrite. There is no lock here, so another process may have stored
    // the same file first; that counts as success, and the partial file left over is removed
    // below.
    if (!QFile::rename(partial, target) && !QFile::exists(target))
        throw std::runtime_error("Can not store " + target.toStdString());
    QFile::remove(partial);
    return target.toStdString();
}

} // namespace

std::string Generate(const std::string& name, const QStringList& arguments)
{
    // The arguments are part of the file's identity: a changed recipe makes a new file.
    const QByteArray recipe = arguments.join('\n').toUtf8();
    // For "long-gop.mov" the target becomes "long-gop-" plus ten hex digits plus ".mov". The name
    // needs an extension, as the hash goes in before the last dot.
    const QString hash = QCryptographicHash::hash(recipe, QCryptographicHash::Sha1).toHex().left(10);
    const QString fileName = QString::fromStdString(name);
    const int dot = fileName.lastIndexOf('.');
    const QString target = Folder() + "/" + fileName.left(dot) + "-" + hash + fileName.mid(dot);
    if (QFile::exists(target))
        return target.toStdString();
    // Test processes run in parallel: one makes the file while the others wait for it.
    QLockFile lock(target + ".lock");
    // Age alone never makes the lock stale: ffmpeg may run for up to 180 s, well beyond Qt's
    // default of 30 s, and a waiting process must not break in meanwhile.
    lock.setStaleLockTime(0);
    lock.lock();
    // Looked up again under the lock, since the process waited for may just have made the file.
    if (QFile::exists(target))
        return target.toStdString();

    // The partial file keeps the extension because ffmpeg picks the container by it.
    const QString partial
        = Folder() + "/partial-" + QString::number(QCoreApplication::applicationPid()) + "-" + hash + fileName.mid(dot);
    QProcess ffmpeg;
    QStringList all = { "-nostdin", "-hide_banner", "-loglevel", "error", "-y" };
    all << arguments << partial;
    ffmpeg.start("ffmpeg", all);
    // waitForFinished also returns false when ffmpeg could not be started, so that ends here as
    // well, not only a timeout or a failed run.
    if (!ffmpeg.waitForFinished(180000) || ffmpeg.exitCode() != 0) {
        QFile::remove(partial);
        throw std::runtime_error("ffmpeg failed for " + name + ": " + ffmpeg.readAllStandardError().toStdString());
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target) && !QFile::exists(target))
        throw std::runtime_error("Can not store " + target.toStdString());
    QFile::remove(partial);
    return target.toStdString();
}

QStringList CodedVideo(int width, int height, int rate, double seconds)
{
    // The stripe at X is floor(X*12/W), and it is white (235) where that bit of the frame number N
    // is set, otherwise black (16), the lowest bit at the left. Frame 5 has stripes 0 and 2 white.
    // The commas inside the expression are escaped, or the filter graph would split there.
    const QString graph = QString("color=c=gray:s=%1x%2:r=%3:d=%4,format=yuv420p,"
                                  "geq=lum='if(mod(floor(N/pow(2\\,floor(X*%5/W)))\\,2)\\,235\\,16)':cb=128:cr=128")
                              .arg(width)
                              .arg(height)
                              .arg(rate)
                              .arg(seconds)
                              .arg(kCodeBits);
    return { "-f", "lavfi", "-i", graph };
}

// Each channel has its own pitch, 220 Hz, 440 Hz, 660 Hz and so on, so that swapped or mixed
// channels can be told apart.
QStringList Tone(int sampleRate, int channels, double seconds)
{
    QStringList expressions;
    for (int channel = 0; channel < channels; ++channel)
        expressions << QString("0.5*sin(2*PI*%1*t)").arg(220 * (channel + 1));
    return { "-f", "lavfi", "-i",
        QString("aevalsrc=exprs=%1:s=%2:d=%3").arg(expressions.join('|')).arg(sampleRate).arg(seconds) };
}

// Kept as 16-bit samples at the same rate, sample n has the value n modulo 32000, so a sample
// tells its place: number 33000 reads 1000. The wrap at 32000 stays below the 16-bit limit.
QStringList RampAudio(int sampleRate, double seconds)
{
    return { "-f", "lavfi", "-i",
        QString("aevalsrc=exprs=mod(n\\,32000)/32768:s=%1:d=%2").arg(sampleRate).arg(seconds) };
}

std::string LongGopMov()
{
    QStringList arguments = CodedVideo(320, 180, 25, kLongGopFrames / 25.0);
    arguments << RampAudio(kRampSampleRate, kLongGopFrames / 25.0);
    arguments << "-map"
              << "0:v"
              << "-map"
              << "1:a"
              << "-c:v"
              << "libx264"
              << "-preset"
              << "veryfast"
              << "-x264-params"
              << "keyint=250:min-keyint=250:scenecut=0:bframes=3"
              << "-pix_fmt"
              << "yuv420p"
              << "-c:a"
              << "pcm_s16le";
    // Key frames lie 250 frames apart, 10 s at 25 frames a second, and scenecut=0 keeps the
    // encoder from adding more where the stripes change. PCM keeps the ramp's samples exact, which
    // a lossy codec would not.
    return Generate("long-gop.mov", arguments);
}

int ReadFrameNumber(Korrin::Proc::IDataVideo& frame)
{
    const AVFrame* raw = frame.GetRawFrame();
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(raw->format));
    // In an RGB format the first plane holds no luma, and below twelve pixels of width a stripe
    // may have no pixel of its own.
    if (!descriptor || (descriptor->flags & AV_PIX_FMT_FLAG_RGB) || raw->width < kCodeBits)
        return -1;
    const int row = raw->height / 2;
    int number = 0;
    for (int bit = 0; bit < kCodeBits; ++bit) {
        // The middle of the stripe, away from edges that compression blurs: at width 320, bit 0 is
        // read at x = 13 and bit 11 at x = 306.
        const int x = (2 * bit + 1) * raw->width / (2 * kCodeBits);
        const int luma = raw->data[0][row * raw->linesize[0] + x];
        if (luma > 96 && luma < 160)
            return -1; // neither black nor white: not a coded picture
        if (luma >= 160)
            number |= 1 << bit;
    }
    return number;
}

std::string OrientedPicture(const std::string& extension, int orientation, bool littleEndian)
{
    // The green band is drawn after the red one and covers the corner they share, so the top edge
    // is green over its whole width and the red starts below it.
    const QString graph = QString("color=c=white:s=%1x%2,drawbox=x=0:y=0:w=%3:h=ih:c=red:t=fill,"
                                  "drawbox=x=0:y=0:w=iw:h=%4:c=lime:t=fill")
                              .arg(kOrientedWidth)
                              .arg(kOrientedHeight)
                              .arg(kRedBand)
                              .arg(kGreenBand);
    const bool png = extension == "png";
    QStringList arguments = { "-f", "lavfi", "-i", graph, "-frames:v", "1" };
    if (!png)
        arguments << "-q:v"
                  << "2";
    const std::string plain = Generate("oriented-picture." + extension, arguments);
    if (orientation == 0)
        return plain;
    QFile file(QString::fromStdString(plain));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Can not read " + plain);
    QByteArray bytes = file.readAll();
    const QByteArray tiff = ExifOrientationBlock(orientation, littleEndian);
    if (png) {
        // These add up to 33 bytes: IHDR has to be the first chunk, and the new one goes right
        // behind it.
        constexpr int kAfterHeader = 8 + 4 + 4 + 13 + 4; // signature, IHDR's length, type, body and check sum
        bytes.insert(kAfterHeader, PngChunk("eXIf", tiff));
    } else {
        const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
        // A JPEG segment's length counts its own two bytes but not the marker: 6 for the "Exif"
        // prefix, 26 for the TIFF block and 2 make 34. The segment goes in at offset 2, right
        // after the start-of-image marker.
        const int length = body.size() + 2;
        bytes.insert(2, Of({ char(0xFF), char(0xE1), char(length >> 8), char(length & 0xFF) }) + body);
    }
    const QString name = QString::fromStdString(plain);
    const int dot = name.lastIndexOf('.');
    return Store(
        name.left(dot) + QString("-exif%1%2").arg(orientation).arg(littleEndian ? "le" : "be") + name.mid(dot), bytes);
}

std::string EdgeColours(Korrin::Proc::IDataVideo& frame)
{
    const AVFrame& raw = *frame.GetRawFrame();
    const int width = raw.width, height = raw.height;
    std::vector<uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    SwsContext* scaler = sws_getContext(width, height, static_cast<AVPixelFormat>(raw.format), width, height,
        AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    if (!scaler)
        throw std::runtime_error("Can not convert the picture to RGB");
    uint8_t* planes[4] = { rgb.data(), nullptr, nullptr, nullptr };
    int strides[4] = { 3 * width, 0, 0, 0 };
    sws_scale(scaler, raw.data, raw.linesize, 0, height, planes, strides);
    sws_freeContext(scaler);
    const auto colour = [&](int x, int y) -> std::string {
        const uint8_t* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
        // Values from 90 to 170 count as neither on nor off, so a blend of two colours is reported
        // as "other" instead of the nearer one.
        const bool r = p[0] > 170, g = p[1] > 170, b = p[2] > 170;
        const bool r0 = p[0] < 90, g0 = p[1] < 90, b0 = p[2] < 90;
        if (r && g0 && b0)
            return "red";
        if (g && r0 && b0)
            return "green";
        if (r && g && b)
            return "white";
        if (r0 && g0 && b0)
            return "black";
        return "other";
    };
    // Samples a little inside the edge, 4 pixels for 320x180 and never less than 2. Both sides
    // must be at least 3 pixels long, or the points fall outside the picture.
    const int inside = std::max(2, std::min(width, height) / 40);
    return "top=" + colour(width / 2, inside) + " right=" + colour(width - 1 - inside, height / 2)
        + " bottom=" + colour(width / 2, height - 1 - inside) + " left=" + colour(inside, height / 2);
}

std::string BlankPng(int width, int height)
{
    // Bits are rounded up to whole bytes: a width of 10 takes 2 bytes and the filter byte. Zero
    // bits are black in a grey PNG.
    const QByteArray row(1 + (width + 7) / 8, '\0'); // filter type 0, then the row's bits
    QByteArray rows;
    rows.reserve(row.size() * height);
    for (int y = 0; y < height; ++y)
        rows += row;
    const QByteArray header = BigEndian32(quint32(width)) + BigEndian32(quint32(height))
        + Of({ 1, 0, 0, 0, 0 }); // one bit of grey, deflate, adaptive filters, not interlaced
    const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", header)
        + PngChunk("IDAT", qCompress(rows, 9).mid(4)) + PngChunk("IEND", QByteArray()); // a zlib stream, unprefixed
    return Store(Folder() + QString("/blank-%1x%2.png").arg(width).arg(height), png);
}

std::string TempFolder()
{
    // Removed when the test program ends.
    static std::vector<std::unique_ptr<QTemporaryDir>> folders;
    // A new folder on each call. The static list owns them, so the path stays usable after the
    // return.
    folders.push_back(std::make_unique<QTemporaryDir>());
    return folders.back()->path().toStdString();
}

int OpenHandlesOn(const std::string& path)
{
    // The links under /proc/self/fd hold resolved paths, so the given one is resolved too before
    // comparing. Only this process's handles are counted, and a file opened twice counts twice.
    const QString target = QFileInfo(QString::fromStdString(path)).canonicalFilePath();
    const QDir fds("/proc/self/fd");
    int count = 0;
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        count += QFile::symLinkTarget(fds.filePath(fd)) == target ? 1 : 0;
    return count;
}

} // namespace MediaFixtures
