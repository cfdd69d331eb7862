#include "ProcessorTime.h"
#include "TestRecords.h"

#include "serialize/Bundle.h"
#include "serialize/ObjectStorage.h"

#include "Types/Image.h"
#include "Types/String.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <glog/logging.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>

#include <unistd.h>
#include <zlib.h>

using namespace SerializeTest;

namespace {

Types::Image bundledPicture(QColor const& color)
{
    QImage image(5, 4, QImage::Format_ARGB32);
    image.fill(color);
    return Types::Image(QPixmap::fromImage(image));
}

// Writes a zip of the given entries, in order, for bundles the program would never write itself.
void writeZip(
    QString const& path, std::vector<std::pair<QString, QByteArray>> const& entries, int level = Z_DEFAULT_COMPRESSION)
{
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (auto const& [name, bytes] : entries) {
        QuaZipFile entry(&zip);
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name), nullptr, 0, Z_DEFLATED, level));
        ASSERT_EQ(entry.write(bytes), bytes.size());
        entry.close();
    }
    zip.close();
    ASSERT_EQ(zip.getZipError(), 0);
}

QStringList entriesOf(QString const& path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return {};
    return zip.getFileNameList();
}

QByteArray entry(QString const& path, QString const& name)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name))
        return {};
    QuaZipFile file(&zip);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray versionsFile(char const* file, char const* version)
{
    return QString("<?xml version=\"1.0\"?><versions><project file=\"%1\" version=\"%2\"/></versions>")
        .arg(file, version)
        .toUtf8();
}

QByteArray bigEndian(quint32 value)
{
    char const bytes[] = { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
    return QByteArray(bytes, 4);
}

QByteArray pngChunk(char const* type, QByteArray const& data)
{
    QByteArray const body = QByteArray(type, 4) + data;
    auto const crc = crc32(0, reinterpret_cast<Bytef const*>(body.constData()), uInt(body.size()));
    return bigEndian(quint32(data.size())) + body + bigEndian(quint32(crc));
}

// A PNG of width x height (RGBA, 8 bits) with the given pixel data and an optional text chunk. With no pixel data
// it is a few hundred bytes that declare a picture: whoever decodes it allocates the whole picture before finding
// that the pixel data is missing.
QByteArray declaredPng(quint32 width, quint32 height, QByteArray const& pixelData = {}, QByteArray const& text = {})
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8)
        + pngChunk("IHDR", bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5))
        + (text.isEmpty() ? QByteArray() : pngChunk("tEXt", QByteArray("Comment\0", 8) + text))
        + pngChunk("IDAT", pixelData) + pngChunk("IEND", QByteArray());
}

// The deflated pixel data of a transparent picture of width x height (RGBA): a few kilobytes that decode to the
// whole picture.
QByteArray transparentPixels(int width, int height)
{
    QByteArray const rows(height * (1 + 4 * width), '\0'); // each row: filter byte 0, then the pixels
    QByteArray packed(int(compressBound(uLong(rows.size()))), '\0');
    uLongf size = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<Bytef const*>(rows.constData()),
        uLong(rows.size()), Z_BEST_COMPRESSION);
    packed.resize(int(size));
    return packed;
}

// A PNG of width x height (RGBA, 8 bits, transparent) whose pixels are preceded by a private ancillary chunk of
// `padding` zero bytes, which decoders skip: a picture of a few kilobytes that its entry makes as large as wished.
QByteArray paddedPng(int width, int height, int padding)
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8)
        + pngChunk(
            "IHDR", bigEndian(quint32(width)) + bigEndian(quint32(height)) + QByteArray("\x08\x06\x00\x00\x00", 5))
        + pngChunk("paDd", QByteArray(padding, '\0')) + pngChunk("IDAT", transparentPixels(width, height))
        + pngChunk("IEND", QByteArray());
}

QByteArray encoded(QImage const& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Writes, as the program writes them, a bundle whose root holds `count` distinct pictures, two to a child; then
// rewrites it with each picture entry's bytes replaced by what `picture` gives for its position, deflated at `level`.
void writeBundleOfPictures(
    QString const& file, int count, std::function<QByteArray(int)> const& picture, int level = Z_DEFAULT_COMPRESSION)
{
    std::deque<Types::Image> images;
    std::deque<Picture> pictures((std::size_t(count) + 1) / 2);
    std::deque<Node> children(pictures.size());
    Node root;
    for (int i = 0; i < count; ++i) {
        QImage tiny(1, 1, QImage::Format_RGB32);
        tiny.fill(QColor::fromRgb(QRgb(i)));
        images.emplace_back(QPixmap::fromImage(tiny));
        Picture& holder = pictures[std::size_t(i / 2)];
        (i % 2 ? holder.second : holder.first) = &images.back();
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        children[i].anything = &pictures[i];
        root.children.push_back(&children[i]);
    }
    ASSERT_TRUE(State::WriteBundle(file, &root));
    std::vector<std::pair<QString, QByteArray>> entries;
    int next = 0;
    {
        QuaZip zip(file);
        ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
        for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
            QString const name = zip.getCurrentFileName();
            QuaZipFile bytes(&zip);
            ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
            entries.emplace_back(name, name.startsWith("images/") ? picture(next++) : bytes.readAll());
        }
    }
    ASSERT_EQ(next, count);
    writeZip(file, entries, level);
}

// The texts logged while it lives.
class LoggedLines : public google::LogSink
{
public:
    LoggedLines() { google::AddLogSink(this); }
    ~LoggedLines() override { google::RemoveLogSink(this); }
    void send(google::LogSeverity, char const*, char const*, int, google::LogMessageTime const&, char const* message,
        size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_text += std::string(message, length) + "\n";
    }
    std::string text()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_text;
    }

private:
    std::mutex m_mutex;
    std::string m_text;
};

// A version file whose document element holds, after the project element, elements nested to `depth` in all.
QByteArray nestedVersionsFile(int depth)
{
    QByteArray const open = "<a>";
    QByteArray const close = "</a>";
    return "<?xml version=\"1.0\"?><versions><project file=\"project.xml\" version=\"3\"/>" + open.repeated(depth - 1)
        + close.repeated(depth - 1) + "</versions>";
}

class ProjectBundle : public ::testing::Test
{
protected:
    QString path(QString const& name) const { return folder.filePath(name); }
    Node* read(QString const& file) { return State::ReadBundleAs<Node>(file, storage); }
    // Releases a tree of pictures read back (the root, its children and their holders) and counts the picture fields
    // that came back with a picture.
    static int releasePictures(Node* root)
    {
        std::unique_ptr<Node> owned(root);
        int held = 0;
        for (Node const* child : root->children) {
            std::unique_ptr<Node const> ownedChild(child);
            std::unique_ptr<Picture const> picture(dynamic_cast<Picture const*>(child->anything));
            if (picture)
                held += int(picture->first != nullptr) + int(picture->second != nullptr);
        }
        return held;
    }

    QTemporaryDir folder;
    Serialize::ObjectStorage storage;
};

} // namespace

TEST_F(ProjectBundle, WrittenBundleReadsBackEqual)
{
    Types::Image const red = bundledPicture(Qt::red);
    Types::Image const alsoRed = bundledPicture(Qt::red);
    Types::String const title(QStringLiteral("Überschrift"));
    Node root, other;
    root.label = "project";
    root.title = &title;
    root.peer = &other;
    Picture pictures;
    pictures.first = &red;
    pictures.second = &red;
    Picture more;
    more.first = &alsoRed;
    root.anything = &pictures;
    other.anything = &more;

    QString const file = path("nested/folder/project.zvrj");
    ASSERT_TRUE(State::WriteBundle(file, &root));
    QStringList const entries = entriesOf(file);
    // One entry per picture object (a picture met twice is stored once, two equal pictures twice), between the
    // version file and the project.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries.first(), "versions.xml");
    EXPECT_EQ(entries.last(), "project.xml");
    EXPECT_TRUE(entries[1].startsWith("images/{") && entries[1].endsWith("}.png")) << entries[1].toStdString();
    EXPECT_EQ(entries[1].size(), 7 + 38 + 4);
    EXPECT_EQ(entry(file, "versions.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<versions>\n"
        "    <project file=\"project.xml\" version=\"3\"/>\n</versions>\n");
    QByteArray const project = entry(file, "project.xml");
    std::multiset<int> const references { project.count(("ref=\"" + entries[1] + "\"").toUtf8()),
        project.count(("ref=\"" + entries[2] + "\"").toUtf8()) };
    EXPECT_EQ(references, (std::multiset<int> { 1, 2 }));
    EXPECT_EQ(project.count("ref=\"empty\""), 1); // more.second
    EXPECT_EQ(State::GetBundleVersion(file), 3);

    std::unique_ptr<Node> back(read(file));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->label, "project");
    ASSERT_TRUE(back->title);
    EXPECT_EQ(*back->title, title);
    auto const* backPictures = dynamic_cast<Picture const*>(back->anything);
    ASSERT_TRUE(backPictures && backPictures->first);
    EXPECT_EQ(backPictures->first->toImage(), red.toImage());
    EXPECT_EQ(backPictures->second->toImage(), red.toImage());
    auto const* backMore = dynamic_cast<Picture const*>(back->peer->anything);
    ASSERT_TRUE(backMore);
    EXPECT_EQ(backMore->second, nullptr);
    delete backMore;
    delete backPictures;
    delete back->peer;

    // The plain reader chain reads the same file.
    Serialize::ObjectStorage plainStorage;
    Serialize::ISerializable* plain = nullptr;
    {
        State::DeserializeHolder holder(file, plainStorage);
        static_cast<Serialize::IDeserializer&>(holder) & plain;
    }
    auto* plainNode = dynamic_cast<Node*>(plain);
    ASSERT_TRUE(plainNode);
    EXPECT_EQ(plainNode->label, "project");
    delete plainNode->anything;
    delete plainNode->peer->anything;
    delete plainNode->peer;
    delete plainNode;
}

TEST_F(ProjectBundle, VersionsAreProbedAndOlderBundlesRead)
{
    Node node;
    node.label = "v2";
    QByteArray xml;
    QMap<QString, QByteArray> images;
    State::WriteBundle(xml, images, &node);

    struct Case
    {
        char const* what;
        std::vector<std::pair<QString, QByteArray>> entries;
        int version;
        bool readable;
    };
    std::vector<Case> const cases {
        { "version 2", { { "versions.xml", versionsFile("project.xml", "2") }, { "project.xml", xml } }, 2, true },
        { "entry named by the version file",
            { { "versions.xml", versionsFile("other.xml", "3") }, { "other.xml", xml }, { "project.xml", "junk" } }, 3,
            true },
        { "version 4", { { "versions.xml", versionsFile("project.xml", "4") }, { "project.xml", xml } }, 4, true },
        { "version abc", { { "versions.xml", versionsFile("project.xml", "abc") }, { "project.xml", xml } }, 0, true },
        { "no version file", { { "project.xml", xml } }, 0, false },
        { "version file not XML", { { "versions.xml", "<versions><project" }, { "project.xml", xml } }, 0, false },
        { "corrupt project", { { "versions.xml", versionsFile("project.xml", "3") }, { "project.xml", "\x01garbage" } },
            3, false },
        { "entry outside the zip", { { "versions.xml", versionsFile("../../etc/passwd", "3") } }, 3, false },
        // Each attribute comes from the first project element that has it.
        { "attributes on two project elements",
            { { "versions.xml", "<versions><project file=\"project.xml\"/><project version=\"3\"/></versions>" },
                { "project.xml", xml } },
            3, true },
        // The version file is bounded as the project entry is: nesting deeper than 256 elements is refused at once.
        { "version file nested 256 deep", { { "versions.xml", nestedVersionsFile(256) }, { "project.xml", xml } }, 3,
            true },
        { "version file nested 257 deep", { { "versions.xml", nestedVersionsFile(257) }, { "project.xml", xml } }, 0,
            false },
        { "version file nested through 1 MiB", // "<a></a>" a level
            { { "versions.xml", nestedVersionsFile((1 << 20) / 7 - 20) }, { "project.xml", xml } }, 0, false },
    };
    for (Case const& c : cases) {
        QString const file = path(QString(c.what) + ".zvrj");
        writeZip(file, c.entries);
        double const started = threadProcessorMs();
        EXPECT_EQ(State::GetBundleVersion(file), c.version) << c.what;
        std::unique_ptr<Node> back(read(file));
        EXPECT_EQ(back != nullptr, c.readable) << c.what;
        // Far below what reading a megabyte of nesting level by level costs, with room for a loaded sanitized run.
        EXPECT_LT(threadProcessorMs() - started, 2000) << c.what;
        if (back) {
            EXPECT_EQ(back->label, "v2") << c.what;
        }
    }
    EXPECT_EQ(State::GetSupportedMinVersion(), 2);
    EXPECT_EQ(State::GetSupportedMaxVersion(), 3);
}

TEST_F(ProjectBundle, FilesThatAreNoBundleHaveVersionZeroOrOne)
{
    QString const old = path("old.zvrj");
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QDataStream stream(&file);
        stream << QString("v0.0001") << QString("the rest of an old project");
    }
    EXPECT_EQ(fileBytes(old).left(4), QByteArray("\0\0\0\x0e", 4));
    EXPECT_EQ(State::GetBundleVersion(old), 1);

    QString const empty = path("empty.zvrj");
    QFile(empty).open(QIODevice::WriteOnly);
    QString const text = path("text.zvrj");
    {
        QFile file(text);
        file.open(QIODevice::WriteOnly);
        file.write("just some text that happens to be long enough to be read as a length");
    }
    for (QString const& file : { empty, text, path("missing.zvrj") }) {
        EXPECT_EQ(State::GetBundleVersion(file), 0) << file.toStdString();
        EXPECT_EQ(read(file), nullptr) << file.toStdString();
    }
}

TEST_F(ProjectBundle, DamagedAndOversizedBundlesFailWithoutLeaks)
{
    Types::Image const red = bundledPicture(Qt::red);
    Picture pictures;
    pictures.first = &red;
    Node root;
    root.anything = &pictures;
    QString const good = path("good.zvrj");
    ASSERT_TRUE(State::WriteBundle(good, &root));
    QByteArray const bytes = fileBytes(good);
    QString const imageName = entriesOf(good)[1];
    QByteArray xml = entry(good, "project.xml");

    std::vector<std::pair<QString, QByteArray>> const bomb { { "versions.xml", versionsFile("project.xml", "3") },
        { "project.xml", QByteArray(65 << 20, ' ') } };
    QByteArray const bigPicture(65 << 20, '\0');
    struct Case
    {
        char const* what;
        std::function<void(QString const&)> make;
    };
    std::vector<Case> const cases {
        { "cut in half",
            [&](QString const& file) {
                QFile out(file);
                out.open(QIODevice::WriteOnly);
                out.write(bytes.left(bytes.size() / 2));
            } },
        { "cut short of its directory",
            [&](QString const& file) {
                QFile out(file);
                out.open(QIODevice::WriteOnly);
                out.write(bytes.left(bytes.size() - 30));
            } },
        { "flipped bytes in the project",
            [&](QString const& file) {
                QByteArray damaged = bytes;
                int const at = damaged.lastIndexOf("project.xml") - 200;
                for (int i = at; i < at + 40; ++i)
                    damaged[i] = char(damaged[i] ^ 0x5a);
                QFile out(file);
                out.open(QIODevice::WriteOnly);
                out.write(damaged);
            } },
        { "project entry whose headers understate its size",
            [&](QString const& file) {
                QByteArray damaged = bytes;
                auto const setSize = [&damaged](int at, quint32 size) {
                    for (int i = 0; i < 4; ++i)
                        damaged[at + i] = char(size >> (8 * i));
                };
                setSize(damaged.indexOf("project.xml") - 30 + 22, 100); // the local header
                setSize(damaged.lastIndexOf("project.xml") - 46 + 24, 100); // the central directory
                QFile out(file);
                out.open(QIODevice::WriteOnly);
                out.write(damaged);
            } },
        { "project entry over its limit", [&](QString const& file) { writeZip(file, bomb); } },
    };
    int const liveBefore = Counted::live;
    for (Case const& c : cases) {
        QString const file = path(QString(c.what) + ".zvrj");
        c.make(file);
        EXPECT_EQ(read(file), nullptr) << c.what;
        EXPECT_EQ(Counted::live, liveBefore) << c.what;
    }

    // A picture entry over its limit is dropped, unread, and the rest reads.
    QString const file = path("picture entry over its limit.zvrj");
    writeZip(file,
        { { "versions.xml", versionsFile("project.xml", "3") }, { "project.xml", xml }, { imageName, bigPicture } });
    std::unique_ptr<Node> back(read(file));
    ASSERT_TRUE(back);
    std::unique_ptr<Picture const> picture(dynamic_cast<Picture const*>(back->anything));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->first, nullptr);
    picture.reset();
    back.reset();
    EXPECT_EQ(Counted::live, liveBefore);
}

TEST_F(ProjectBundle, FailedWritesLeaveThePreviousFile)
{
    Node root;
    root.label = "first";
    QString const file = path("project.zvrj");
    ASSERT_TRUE(State::WriteBundle(file, &root));
    QByteArray const before = fileBytes(file);

    // A folder that cannot be made, a target that is a folder.
    {
        QFile blocker(path("plain-file"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QString failure;
    EXPECT_FALSE(State::WriteBundle(path("plain-file/inside/project.zvrj"), &root, &failure));
    EXPECT_EQ(failure.toStdString(), std::strerror(ENOTDIR)) << "why, in the system's words";
    ASSERT_TRUE(QDir(folder.path()).mkdir("a-folder"));
    failure.clear();
    EXPECT_FALSE(State::WriteBundle(path("a-folder"), &root, &failure));
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_TRUE(QFileInfo(path("a-folder")).isDir());

    // A class that fails while it is written: the exception passes and the old file stays.
    struct Failing : Node
    {
        void Serialize(Serialize::ISerializer&) const override { throw std::runtime_error("disk gone"); }
    } failing;
    root.peer = &failing;
    EXPECT_THROW(State::WriteBundle(file, &root), std::runtime_error);
    EXPECT_EQ(fileBytes(file), before);

    if (geteuid() != 0) {
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        root.peer = nullptr;
        EXPECT_FALSE(State::WriteBundle(file, &root));
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(fileBytes(file), before);
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2); // no temporary file left behind
}

TEST_F(ProjectBundle, InMemoryBundleKeepsPicturesByUuid)
{
    Types::Image const blue = bundledPicture(Qt::blue);
    Picture source;
    source.first = &blue;
    QByteArray xml;
    QMap<QString, QByteArray> images;
    State::WriteBundle(xml, images, &source);
    ASSERT_EQ(images.size(), 1);
    EXPECT_TRUE(images.firstKey().startsWith("{") && images.firstKey().size() == 38);
    EXPECT_TRUE(xml.contains("ref=\"Empty\""));

    std::unique_ptr<Picture> back(State::ReadBundleAs<Picture>(xml, images, storage));
    ASSERT_TRUE(back && back->first);
    EXPECT_EQ(back->first->toImage(), blue.toImage());
    EXPECT_EQ(back->second, nullptr);
    EXPECT_EQ(State::ReadBundleAs<Node>(xml, images, storage), nullptr);

    Serialize::ISerializable* plain = nullptr;
    {
        State::DeserializeHolder holder(xml, images, storage);
        static_cast<Serialize::IDeserializer&>(holder) & plain;
    }
    std::unique_ptr<Serialize::ISerializable> owned(plain);
    EXPECT_TRUE(dynamic_cast<Picture*>(plain));
}

TEST_F(ProjectBundle, BundleWithTooManyEntriesIsRefused)
{
    QString const file = path("many.zvrj");
    {
        QuaZip zip(file);
        ASSERT_TRUE(zip.open(QuaZip::mdCreate));
        QuaZipFile versions(&zip);
        ASSERT_TRUE(versions.open(QIODevice::WriteOnly, QuaZipNewInfo("versions.xml")));
        versions.write(versionsFile("project.xml", "3"));
        versions.close();
        for (int i = 0; i < 100000; ++i) {
            QuaZipFile entry(&zip);
            ASSERT_TRUE(entry.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::number(i)), nullptr, 0, 0, 0));
            entry.close();
        }
        zip.close();
    }
    EXPECT_EQ(State::GetBundleVersion(file), 0);
    EXPECT_EQ(read(file), nullptr);
}

// A directory entry of a few bytes may claim 64 KiB of extra fields and as much comment, all beyond the end of the
// file: the zip library reads them a few bytes at a time, seeking between reads, which must stay cheap.
TEST_F(ProjectBundle, DirectoryEntriesStretchedPastTheFileAreReadQuickly)
{
    Node root;
    QString const file = path("stretched.zvrj");
    ASSERT_TRUE(State::WriteBundle(file, &root));
    QByteArray bytes = fileBytes(file);
    int const directory = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(directory, 0);
    bytes[directory + 30] = char(0xf6); // extra fields: 65526 bytes
    bytes[directory + 31] = char(0xff);
    bytes[directory + 32] = char(0xff); // comment: 65535 bytes
    bytes[directory + 33] = char(0xff);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    QElapsedTimer clock;
    clock.start();
    for (int pass = 0; pass < 4; ++pass) {
        State::GetBundleVersion(file);
        delete read(file);
    }
    EXPECT_LT(clock.elapsed(), 1000);
}

// A project names its picture entries from any number of fields; the pixels of one entry, and of entries of equal
// bytes, are decoded once, and what the pictures of one bundle decode to is bounded before anything is decoded.
TEST_F(ProjectBundle, PicturesAreDecodedOncePerEntryAndWithinBounds)
{
    Types::Image const red = bundledPicture(Qt::red);
    Picture pictures;
    pictures.first = &red;
    pictures.second = &red;
    QString const good = path("shared.zvrj");
    ASSERT_TRUE(State::WriteBundle(good, &pictures));
    QString const imageName = entriesOf(good)[1];

    std::unique_ptr<Picture> back(State::ReadBundleAs<Picture>(good, storage));
    ASSERT_TRUE(back && back->first && back->second);
    EXPECT_NE(back->first, back->second) << "each field still gets a picture of its own";
    EXPECT_EQ(back->first->cacheKey(), back->second->cacheKey()) << "both share the pixels decoded once";
    EXPECT_EQ(back->second->toImage(), red.toImage());

    // Two picture objects of equal content are two entries, and stay two pictures; their equal bytes are decoded
    // once. A picture of other content keeps its own pixels.
    Types::Image const alsoRed = bundledPicture(Qt::red);
    Types::Image const blue = bundledPicture(Qt::blue);
    Picture equal;
    equal.first = &red;
    equal.second = &alsoRed;
    Picture other;
    other.first = &blue;
    Node holder;
    holder.anything = &equal;
    Node peer;
    peer.anything = &other;
    holder.peer = &peer;
    QString const twoEntries = path("equal.zvrj");
    ASSERT_TRUE(State::WriteBundle(twoEntries, &holder));
    ASSERT_EQ(entriesOf(twoEntries).size(), 5);
    std::unique_ptr<Node> holderBack(read(twoEntries));
    ASSERT_TRUE(holderBack && holderBack->peer);
    std::unique_ptr<Picture const> equalBack(dynamic_cast<Picture const*>(holderBack->anything));
    std::unique_ptr<Node const> peerBack(holderBack->peer);
    std::unique_ptr<Picture const> otherBack(dynamic_cast<Picture const*>(peerBack->anything));
    ASSERT_TRUE(equalBack && equalBack->first && equalBack->second);
    EXPECT_NE(equalBack->first, equalBack->second);
    EXPECT_EQ(equalBack->first->cacheKey(), equalBack->second->cacheKey());
    EXPECT_EQ(equalBack->second->toImage(), red.toImage());
    ASSERT_TRUE(otherBack && otherBack->first);
    EXPECT_NE(otherBack->first->cacheKey(), equalBack->first->cacheKey());
    EXPECT_EQ(otherBack->first->toImage(), blue.toImage());

    int const liveBefore = Counted::live;
    QByteArray const xml = entry(good, "project.xml");
    // A picture larger than any thumbnail is dropped before it is decoded: the rest reads, the field holds none.
    for (QSize const declared :
        { QSize(20000, 20000), QSize(16384, 16383), QSize(1025, 1024), QSize(115, 114), QSize(114, 115) }) {
        QString const large = path("large picture.zvrj");
        writeZip(large,
            { { "versions.xml", versionsFile("project.xml", "3") }, { "project.xml", xml },
                { imageName, declaredPng(quint32(declared.width()), quint32(declared.height())) } });
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<Picture> dropped(State::ReadBundleAs<Picture>(large, storage));
        EXPECT_LT(clock.elapsed(), 1000);
        ASSERT_TRUE(dropped) << declared.width() << "x" << declared.height();
        EXPECT_EQ(dropped->first, nullptr);
        EXPECT_EQ(dropped->second, nullptr);
        dropped.reset();
        EXPECT_EQ(Counted::live, liveBefore);
    }

    // Of two entries of one name, the larger counts, whichever of them a lookup by the name finds.
    for (bool const largeFirst : { false, true }) {
        QString const twice = path("twice.zvrj");
        std::pair<QString, QByteArray> const thumbnail { imageName, entry(good, imageName) };
        std::pair<QString, QByteArray> const large { imageName, declaredPng(1024, 1024) };
        writeZip(twice,
            { { "versions.xml", versionsFile("project.xml", "3") }, { "project.xml", xml },
                largeFirst ? large : thumbnail, largeFirst ? thumbnail : large });
        std::unique_ptr<Picture> dropped(State::ReadBundleAs<Picture>(twice, storage));
        ASSERT_TRUE(dropped) << largeFirst;
        EXPECT_EQ(dropped->first, nullptr) << largeFirst;
        dropped.reset();
        EXPECT_EQ(Counted::live, liveBefore);
    }

    // Pictures up to 114 x 114, the largest thumbnail, still read.
    QString const small = path("small picture.zvrj");
    QImage image(114, 114, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    writeZip(
        small, { { "versions.xml", versionsFile("project.xml", "3") }, { "project.xml", xml }, { imageName, png } });
    std::unique_ptr<Picture> smallBack(State::ReadBundleAs<Picture>(small, storage));
    ASSERT_TRUE(smallBack && smallBack->first);
    EXPECT_EQ(smallBack->first->size(), QSize(114, 114));
}

// What a bundle's pictures may decode to is weighed from their headers before any is decoded: 256 distinct pictures
// of 1024 x 1024, a few kilobytes each in the zip, would decode to 1 GiB, and are dropped undecoded. A bundle of
// thumbnails as the program writes them (114 x 64, and 114 x 114 at most) reads.
TEST_F(ProjectBundle, PicturesAreWeighedBeforeAnyIsDecoded)
{
    // 128 children holding two pictures each: 256 picture fields, each naming an entry of its own.
    Node root;
    std::deque<Picture> pictures(128);
    std::deque<Node> children(128);
    std::deque<Types::Image> images;
    for (int i = 0; i < 128; ++i) {
        images.emplace_back(QPixmap::fromImage(QImage(114, i % 2 ? 114 : 64, QImage::Format_RGB32)));
        images.back().fill(QColor(i, 0, 0));
        pictures[std::size_t(i)].first = &images.back();
        images.emplace_back(QPixmap::fromImage(QImage(114, 64, QImage::Format_RGB32)));
        images.back().fill(QColor(0, i, 0));
        pictures[std::size_t(i)].second = &images.back();
        children[std::size_t(i)].anything = &pictures[std::size_t(i)];
        root.children.push_back(&children[std::size_t(i)]);
    }
    QString const thumbnails = path("thumbnails.zvrj");
    ASSERT_TRUE(State::WriteBundle(thumbnails, &root));
    {
        std::unique_ptr<Node> back(read(thumbnails));
        ASSERT_TRUE(back);
        ASSERT_EQ(back->children.size(), 128u);
        auto const* last = dynamic_cast<Picture const*>(back->children.back()->anything);
        ASSERT_TRUE(last && last->first && last->second);
        EXPECT_EQ(last->first->size(), QSize(114, 114));
        EXPECT_EQ(last->second->toImage().pixelColor(0, 0), QColor(0, 127, 0));
        for (Node const* child : back->children) {
            std::unique_ptr<Picture const> picture(dynamic_cast<Picture const*>(child->anything));
            delete child;
        }
    }

    // The same bundle with every picture 1024 x 1024.
    QByteArray const pixels = transparentPixels(1024, 1024);
    std::vector<std::pair<QString, QByteArray>> entries;
    for (QString const& name : entriesOf(thumbnails)) {
        QByteArray const bytes = entry(thumbnails, name);
        bool const picture = name.startsWith("images/");
        entries.emplace_back(name, picture ? declaredPng(1024, 1024, pixels, name.toUtf8()) : bytes);
    }
    ASSERT_EQ(entries.size(), 258u);
    QString const large = path("large pictures.zvrj");
    writeZip(large, entries);
    int const liveBefore = Counted::live;
    double const started = threadProcessorMs();
    Node* const back = read(large);
    EXPECT_LT(threadProcessorMs() - started, 1000) << "dropped before decoding 1 GiB of pictures";
    ASSERT_TRUE(back) << "the project reads without its pictures";
    ASSERT_EQ(back->children.size(), 128u);
    EXPECT_EQ(releasePictures(back), 0);
    EXPECT_EQ(Counted::live, liveBefore);
}

// A picture entry holds no more than its declared picture can take: one that holds more is dropped and the rest reads.
// A bundle's pictures have a budget of their own, over which the read fails. Both are weighed from the zip's
// directory, so neither costs the unpacking of what is over. The log says which limit dropped or refused what.
TEST_F(ProjectBundle, PictureEntriesLargerThanTheirPicturesAreDroppedBeforeTheyAreUnpacked)
{
    struct Case
    {
        char const* what;
        int count;
        int side;
        int padding;
        int oversized; // of the pictures, those padded
        char const* logged;
        bool reads;
    };
    Case const cases[] = {
        // Four previews of 114 x 114, each carrying 60 MiB of zeros (63 MB, under the 64 MiB of any entry): at
        // zlib's fastest level the file is about a megabyte, and reading it unpacked and hashed a quarter gigabyte.
        { "previews padded to 60 MiB", 4, 114, 60 << 20, 4, "bytes a PNG of 114 x 114 pixels, a thumbnail's largest,",
            true },
        // A picture of 16 x 16 carrying 100 KB, which only a larger picture could take.
        { "a small picture padded", 1, 16, 100000, 1, "bytes a PNG of 16 x 16 pixels can take", true },
        // One preview of 1 MiB among 128: the other 127 read.
        { "one preview of 1 MiB among 128", 128, 114, 1 << 20, 1, "a thumbnail's largest,", true },
        // 1,700 previews of 160 KB, each within what its picture can take, 273 MB in all.
        { "pictures over the budget", 1700, 114, 160000, 1700, "over the budget of 256 MiB of a bundle's pictures",
            false },
    };
    for (Case const& c : cases) {
        QString const file = path(QString(c.what) + ".zvrj");
        QByteArray const padded = paddedPng(c.side, c.side, c.padding);
        QByteArray const plain = paddedPng(c.side, c.side, 0);
        writeBundleOfPictures(
            file, c.count, [&](int i) { return i < c.oversized ? padded : plain; }, Z_BEST_SPEED);
        int const liveBefore = Counted::live;
        LoggedLines log;
        double const started = threadProcessorMs();
        Node* const back = read(file);
        // What is left is reading the project entry and the directory: unpacking the pictures took ten seconds.
        EXPECT_LT(threadProcessorMs() - started, 2000) << c.what << ": weighed from the directory";
        EXPECT_EQ(back != nullptr, c.reads) << c.what;
        if (back)
            EXPECT_EQ(releasePictures(back), c.count - c.oversized) << c.what;
        EXPECT_EQ(Counted::live, liveBefore) << c.what;
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << c.what << "\n" << log.text();
        EXPECT_NE(log.text().find(c.reads ? "dropped" : "refused"), std::string::npos) << c.what << "\n" << log.text();
    }

    // An entry whose headers understate its size unpacks no further than they say, and never beyond its limit.
    QString const understated = path("understated.zvrj");
    QByteArray const padded = paddedPng(114, 114, 60 << 20);
    writeBundleOfPictures(
        understated, 1, [&](int) { return padded; }, Z_BEST_SPEED);
    QByteArray bytes = fileBytes(understated);
    QString const name = entriesOf(understated)[1];
    auto const setSize = [&bytes](int at, quint32 size) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(size >> (8 * i));
    };
    setSize(bytes.indexOf(name.toUtf8()) - 30 + 22, 50000); // the local header
    setSize(bytes.lastIndexOf(name.toUtf8()) - 46 + 24, 50000); // the central directory
    {
        QFile out(understated);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    double const started = threadProcessorMs();
    Node* const back = read(understated);
    EXPECT_LT(threadProcessorMs() - started, 2000);
    ASSERT_TRUE(back) << "a picture over its bound is dropped, whatever its headers say";
    ASSERT_EQ(back->children.size(), 1u);
    EXPECT_EQ(releasePictures(back), 0) << "a damaged entry reads as no picture";
}

// Previews as large as an honest PNG of their size can be, 8 and 16 bits a sample, noise that deflate cannot shrink,
// a thousand of them: the bundle reads, every picture as it was written.
TEST_F(ProjectBundle, ManyHonestPreviewsRead)
{
    std::mt19937 random(11);
    std::vector<QImage> kinds;
    for (auto const& [size, format] :
        { std::pair { QSize(114, 64), QImage::Format_RGB32 }, std::pair { QSize(114, 114), QImage::Format_ARGB32 },
            std::pair { QSize(114, 114), QImage::Format_RGBA64 }, std::pair { QSize(1, 1), QImage::Format_ARGB32 } }) {
        QImage image(size, format);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixelColor(x, y,
                    QColor::fromRgba64(quint16(random()), quint16(random()), quint16(random()),
                        format == QImage::Format_RGB32 ? 0xffff : quint16(random())));
        kinds.push_back(image);
    }
    std::vector<QByteArray> pngs;
    for (QImage const& image : kinds)
        pngs.push_back(encoded(image));
    EXPECT_GT(pngs[2].size(), 100000) << "a 16-bit picture of noise stores about all of its 8 bytes a pixel";

    int const count = 1000;
    QString const file = path("honest.zvrj");
    writeBundleOfPictures(file, count, [&](int i) { return pngs[std::size_t(i) % pngs.size()]; });
    std::unique_ptr<Node> back(read(file));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->children.size(), std::size_t(count / 2));
    int i = 0;
    for (Node const* child : back->children) {
        std::unique_ptr<Node const> owned(child);
        std::unique_ptr<Picture const> picture(dynamic_cast<Picture const*>(child->anything));
        ASSERT_TRUE(picture && picture->first && picture->second);
        for (Types::Image const* image : { picture->first, picture->second }) {
            std::size_t const kind = std::size_t(i++) % kinds.size();
            ASSERT_EQ(image->size(), kinds[kind].size()) << i;
            if (kind == 0) // opaque, 8 bits: every pixel exactly as written
                EXPECT_EQ(image->toImage().convertToFormat(QImage::Format_RGB32), kinds[kind]) << i;
        }
    }
}
