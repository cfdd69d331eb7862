// How the bundle writer makes a save durable and how it tells a failed save: the folder is synced after the new file
// has replaced the old one, and a write the file system refuses is reported in the system's words.
#include "TestRecords.h"

#include "serialize/Bundle.h"

#include "Types/Image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <glog/logging.h>
#include <gtest/gtest.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <csignal>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::mutex syncedMutex;
std::vector<std::string> synced; // what fsync was called on, by path, in order

} // namespace

// Every fsync of this program passes here first: the tests see which files and folders were made durable.
extern "C" int fsync(int descriptor)
{
    char link[64];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", descriptor);
    char target[4096];
    ssize_t const length = readlink(link, target, sizeof(target) - 1);
    if (length > 0) {
        std::lock_guard<std::mutex> lock(syncedMutex);
        synced.emplace_back(target, size_t(length));
    }
    return int(syscall(SYS_fsync, descriptor));
}

using namespace SerializeTest;

namespace {

std::vector<std::string> takeSynced()
{
    std::lock_guard<std::mutex> lock(syncedMutex);
    return std::exchange(synced, {});
}

// Bytes that deflate does not shrink.
std::string noise(size_t size)
{
    std::mt19937 random(7);
    std::string text(size, ' ');
    for (char& c : text)
        c = char('!' + random() % 90);
    return text;
}

// The texts logged while it lives.
class LogLines : public google::LogSink
{
public:
    LogLines() { google::AddLogSink(this); }
    ~LogLines() override { google::RemoveLogSink(this); }
    void send(google::LogSeverity, char const*, char const*, int, google::LogMessageTime const&, char const* message,
        size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.emplace_back(message, length);
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// Limits the size of the files this process writes, as a full disk would, until it goes.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead of ending the process
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved {};
    void (*m_handler)(int) = nullptr;
};

// Each entry of a zip as stored: its name, how it is compressed, its checksum and sizes, and its bytes as they stand in
// the file.
struct StoredEntry
{
    QString name;
    int method = -1;
    quint32 crc = 0;
    quint64 size = 0;
    QByteArray packed;
    bool operator==(StoredEntry const& other) const
    {
        return std::tie(name, method, crc, size, packed)
            == std::tie(other.name, other.method, other.crc, other.size, other.packed);
    }
};

std::vector<StoredEntry> storedEntries(QString const& path)
{
    std::vector<StoredEntry> entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        zip.getCurrentFileInfo(&info);
        QuaZipFile file(&zip);
        int method = 0;
        int level = 0;
        file.open(QIODevice::ReadOnly, &method, &level, true);
        entries.push_back({ info.name, method, info.crc, info.uncompressedSize, file.readAll() });
    }
    return entries;
}

// Every entry holds the bytes that a fresh deflate stream per entry gives, in the settings of a bundle, whatever the
// entries before it: pictures, a copy of one (equal bytes, deflated once), and a project entry far larger than one
// piece of the deflater; so does every entry of a second save, which deflates no picture again.
TEST(BundleWriter, EntriesAreDeflatedAsAFreshStreamPerEntryDeflatesThem)
{
    QTemporaryDir folder;
    QString const file = folder.filePath("project.zvrj");
    std::vector<Types::Image> pictures;
    for (int i = 0; i < 3; ++i) {
        QPixmap pixmap(40 + i, 30);
        pixmap.fill(QColor::fromHsv(i * 90, 200, 200));
        pictures.emplace_back(pixmap);
    }
    pictures.push_back(pictures[0]);
    Picture held;
    held.first = &pictures[0];
    held.second = &pictures[1];
    Picture more;
    more.first = &pictures[2];
    more.second = &pictures[3];
    Node root;
    root.label = noise(200 * 1024) + std::string(300 * 1024, 'a');
    root.anything = &held;
    Node peer;
    peer.anything = &more;
    root.peer = &peer;
    for (int save = 0; save < 2; ++save) {
        ASSERT_TRUE(State::WriteBundle(file, &root));
        std::vector<StoredEntry> const written = storedEntries(file);
        ASSERT_EQ(written.size(), 6u);
        QString const fresh = folder.filePath("fresh.zip");
        {
            QuaZip zip(fresh);
            ASSERT_TRUE(zip.open(QuaZip::mdCreate));
            QuaZip bundle(file);
            ASSERT_TRUE(bundle.open(QuaZip::mdUnzip));
            for (StoredEntry const& entry : written) {
                ASSERT_TRUE(bundle.setCurrentFile(entry.name));
                QuaZipFile in(&bundle);
                ASSERT_TRUE(in.open(QIODevice::ReadOnly));
                QByteArray const bytes = in.readAll();
                in.close();
                ASSERT_EQ(in.getZipError(), UNZ_OK) << "the checksum and size fit the bytes";
                QuaZipFile out(&zip);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.name), nullptr, 0, Z_DEFLATED,
                    Z_DEFAULT_COMPRESSION, false, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY));
                ASSERT_EQ(out.write(bytes), bytes.size());
                out.close();
            }
            zip.close();
        }
        std::vector<StoredEntry> const expected = storedEntries(fresh);
        ASSERT_EQ(expected.size(), written.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(written[i].method, Z_DEFLATED) << written[i].name.toStdString();
            EXPECT_TRUE(written[i] == expected[i]) << "save " << save << ": " << written[i].name.toStdString();
        }
        std::set<QByteArray> const pictureBytes { written[1].packed, written[2].packed, written[3].packed,
            written[4].packed };
        EXPECT_EQ(pictureBytes.size(), 3u) << "the copy of a picture holds the same bytes";
        EXPECT_GT(written.back().size, 500u * 1024) << "the project entry is the last";
    }
}

TEST(BundleWriter, SyncsTheFolderAfterTheNewFileReplacedTheOld)
{
    QTemporaryDir folder;
    QString const file = folder.filePath("project.zvrj");
    Node root;
    root.label = "first";
    ASSERT_TRUE(State::WriteBundle(file, &root));
    root.label = "second";
    takeSynced();
    ASSERT_TRUE(State::WriteBundle(file, &root));

    std::string const folderPath = QFileInfo(folder.path()).canonicalFilePath().toStdString();
    std::vector<std::string> const calls = takeSynced();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), folderPath) << "the folder is synced last, once the new name is in place";
}

TEST(BundleWriter, AFileSystemThatRefusesTheWriteIsReportedInItsOwnWords)
{
    QTemporaryDir folder;
    QString const file = folder.filePath("project.zvrj");
    Node root;
    root.label = "small";
    ASSERT_TRUE(State::WriteBundle(file, &root));
    QByteArray const before = fileBytes(file);

    root.label = noise(256 * 1024);
    LogLines log;
    QString failure;
    {
        FileSizeLimit limit(16 * 1024);
        EXPECT_FALSE(State::WriteBundle(file, &root, &failure));
    }
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";

    std::string const systemWords = std::strerror(EFBIG);
    EXPECT_EQ(failure.toStdString(), systemWords) << "the caller hears why, to tell the user";
    bool told = false;
    for (std::string const& line : log.lines()) {
        EXPECT_EQ(line.find("error -1"), std::string::npos) << line;
        told = told || line.find(systemWords) != std::string::npos;
    }
    EXPECT_TRUE(told) << "a line says \"" << systemWords << "\"";
}

} // namespace
