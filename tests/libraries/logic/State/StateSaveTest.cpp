#include "StateFixture.h"

#include "serialize/Bundle.h"
#include "serialize/ObjectStorage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace StateTest {
namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// While it lives, no file of this process may grow beyond a few bytes: every bundle write fails as on a full disk.
class DiskFull
{
public:
    DiskFull()
    {
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit tiny = saved;
        tiny.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~DiskFull() { setrlimit(RLIMIT_FSIZE, &saved); }

private:
    rlimit saved {};
};

// A small file system of the test's own at `path`, which can be made read-only; none where the process may not mount.
class OwnMount
{
public:
    explicit OwnMount(const QString& path)
        : path(QFile::encodeName(path))
    {
        QDir().mkpath(path);
        mounted = ::mount("tmpfs", this->path.constData(), "tmpfs", 0, "size=8m") == 0;
    }
    ~OwnMount()
    {
        if (mounted)
            ::umount2(path.constData(), MNT_DETACH);
    }
    bool readOnly() { return ::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

    bool mounted = false;

private:
    QByteArray path;
};

class Saving : public StateFixture
{
public:
    Saving()
    {
        controller.setClock([this] { return now; });
        // Only tick() writes autosaves here: the controller's own timer would also run on the stepped clock whenever
        // the machine is slow enough for it to fire inside an edit, and move the ten seconds a test counts.
        EXPECT_NE(nullptr, autosaveTimer());
        if (autosaveTimer())
            autosaveTimer()->stop();
        QDir().mkpath(controller.projectsFolder);
    }

    QTimer* autosaveTimer() { return controller.findChild<QTimer*>(QStringLiteral("autosaveTimer")); }

    void addClip(const std::string& name, long long start)
    {
        edit()
            .value->clips[makeClip(name, Timeline::FreeAudioTrack, makeFile("/media/" + QString::fromStdString(name)))]
            = at(Timeline::FreeAudioTrack, start, 1000);
        settle();
    }
    void save(const QString& path) { client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Save, path); }
    QString savePath() const { return client.record->savePath ? QString(*client.record->savePath) : QString(); }
    QString autoSavePath() const
    {
        return client.record->autoSavePath ? QString(*client.record->autoSavePath) : QString();
    }
    // One tick of the autosave at the given clock time, in seconds from the start, and the end of the write it
    // starts: the file is written beside the interface thread, and counts once its result is taken.
    void tick(double seconds)
    {
        now = start.addMSecs(static_cast<qint64>(seconds * 1000));
        controller.periodic();
        EXPECT_TRUE(controller.finishAutoSaves(60000));
    }
    QString in(const QString& name) const { return folder.path() + "/" + name; }

    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1700000000000LL, Qt::UTC);
    QDateTime now = start;
};

// A project of many clips, whose autosave takes long enough to write that it can be caught in flight; the clips show
// a few pictures between them.
class SavingMany : public Saving
{
public:
    static constexpr int clips = 1536;

    SavingMany()
    {
        for (int i = 0; i < 6; ++i) {
            QPixmap picture(32, 18);
            picture.fill(QColor::fromHsv(i * 60, 200, 200));
            pictures.emplace_back(picture);
        }
        {
            auto chain = edit();
            for (int i = 0; i < clips; ++i) {
                Timeline::Clip* clip = makeClip(
                    "c" + std::to_string(i), Timeline::FreeAudioTrack, makeFile(QString("/media/f%1.mp4").arg(i)));
                clip->preview = &pictures[std::size_t(i) % pictures.size()];
                chain.value->clips[clip] = at(Timeline::FreeAudioTrack, i * 1000LL, 1000);
            }
        }
        settle();
    }

    // The timeline a bundle file holds, by content, with the colour of every clip's picture; empty when it does not
    // read.
    static std::string read(const QString& path)
    {
        Serialize::ObjectStorage storage;
        std::unique_ptr<Timeline::Object> read(State::ReadBundleAs<Timeline::Object>(path, storage));
        if (!read)
            return {};
        const std::string text = content(read.get());
        for (const auto& [clip, timing] : read->clips) {
            delete clip->file;
            delete clip;
        }
        return text;
    }
    // A timeline by content, as read() tells a file's.
    static std::string content(const Timeline::Object* timeline)
    {
        std::map<std::string, std::string> pictures;
        for (const auto& [clip, timing] : timeline->clips) {
            pictures[clip->name ? clip->name->toStdString() : "?"]
                = clip->preview ? clip->preview->toImage().pixelColor(1, 1).name().toStdString() : "none";
        }
        std::string text = describe(timeline);
        for (const auto& [name, colour] : pictures)
            text += name + " picture " + colour + "\n";
        return text;
    }
    std::string content() const { return content(timeline); }
    QStringList leftInProjects() const { return QDir(controller.projectsFolder).entryList(QDir::Files | QDir::Hidden); }

    std::deque<Types::Image> pictures;
    const QString autosave = controller.projectsFolder + "/autosave.zvrj";
};

TEST(StatePaths, AutoSaveNamesFollowTheProjectName)
{
    State::Controller controller;
    controller.projectsFolder = "/home/u/Projects";
    struct Case
    {
        QString save, autoSave, back;
    } const cases[] = {
        { "/films/trip.zvrj", "/films/trip.autosave.zvrj", "/films/trip.zvrj" },
        { "", "/home/u/Projects/autosave.zvrj", "" },
        { "/p/myautosave.zvrj", "/p/myautosave.autosave.zvrj", "/p/myautosave.zvrj" },
        { "/p/notes.txt", "/p/notes.txt", "/p/notes.txt" },
        { "/p/zvrj.zvrj", "/p/zvrj.autosave.zvrj", "/p/zvrj.zvrj" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(controller.savePath2autoSavePath(c.save), c.autoSave) << c.save.toStdString();
        EXPECT_EQ(State::Controller::autoSavePath2savePath(c.autoSave), c.back) << c.autoSave.toStdString();
    }
    EXPECT_EQ(State::Controller::autoSavePath2savePath("/else/where/autosave.zvrj"), "");
    EXPECT_EQ(State::Controller::autoSavePath2savePath("/p/myautosave.zvrj"), "/p/myzvrj");
}

TEST_F(Saving, SaveMarksSavedAndDropsTheAutosave)
{
    addClip("c1", 0);
    tick(0);
    const QString autosave = controller.projectsFolder + "/autosave.zvrj";
    ASSERT_TRUE(QFileInfo(autosave).isFile());
    EXPECT_EQ(autoSavePath(), autosave);
    EXPECT_TRUE(client.record->isAutoSaved);
    EXPECT_FALSE(client.record->isSaved);

    save(in("films/trip.zvrj"));
    EXPECT_TRUE(client.record->isSaved);
    EXPECT_TRUE(client.record->isAutoSaved);
    EXPECT_EQ(savePath(), in("films/trip.zvrj"));
    EXPECT_EQ(client.record->autoSavePath, nullptr);
    EXPECT_FALSE(QFileInfo(autosave).exists());
    EXPECT_EQ(State::GetBundleVersion(in("films/trip.zvrj")), 3);
    EXPECT_TRUE(client.record->canUndo) << "saving leaves the undo stack alone";
    tick(60);
    EXPECT_FALSE(QFileInfo(in("films/trip.autosave.zvrj")).exists()) << "no autosave without a change";

    addClip("c2", 2000);
    tick(61);
    EXPECT_EQ(autoSavePath(), in("films/trip.autosave.zvrj"));
    EXPECT_TRUE(QFileInfo(in("films/trip.autosave.zvrj")).isFile());
    EXPECT_FALSE(client.record->isSaved);

    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Flush);
    EXPECT_FALSE(QFileInfo(in("films/trip.autosave.zvrj")).exists());
    EXPECT_TRUE(QFileInfo(in("films/trip.zvrj")).isFile());
    EXPECT_EQ(autoSavePath(), "") << "a flush publishes nothing; the path it points to is empty";
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Flush); // nothing left to drop
}

TEST_F(Saving, AFailedSaveKeepsTheOldFileAndTheAutosave)
{
    addClip("c1", 0);
    save(in("p.zvrj"));
    const QByteArray saved = bytesOf(in("p.zvrj"));
    addClip("c2", 2000);
    tick(0);
    const QString autosave = in("p.autosave.zvrj");
    const QByteArray autosaved = bytesOf(autosave);
    ASSERT_FALSE(autosaved.isEmpty());
    ASSERT_TRUE(writeText(in("plain"), "a file, not a folder"));

    // The reason in the system's words: a full disk shows here as a file over the process's size limit.
    struct Failure
    {
        const char* what;
        QString path;
        bool diskFull;
        QString reason;
    } const failures[] = {
        { "folder is a file", in("plain/p.zvrj"), false, strerror(ENOTDIR) },
        { "no project suffix", in("p.txt"), false, "" },
        { "disk full, same path", in("p.zvrj"), true, strerror(EFBIG) },
        { "disk full, new path", in("q.zvrj"), true, strerror(EFBIG) },
    };
    for (const Failure& failure : failures) {
        {
            std::optional<DiskFull> full;
            if (failure.diskFull)
                full.emplace();
            save(failure.path);
        }
        EXPECT_FALSE(client.record->isSaved) << failure.what;
        EXPECT_TRUE(client.record->isAutoSaved) << failure.what;
        EXPECT_EQ(savePath(), in("p.zvrj")) << failure.what;
        EXPECT_EQ(autoSavePath(), autosave) << failure.what;
        EXPECT_EQ(bytesOf(in("p.zvrj")), saved) << failure.what;
        EXPECT_EQ(bytesOf(autosave), autosaved) << failure.what;
        EXPECT_FALSE(QFileInfo(failure.path).isFile() && failure.path != in("p.zvrj")) << failure.what;
        ASSERT_NE(client.record->saveFailure, nullptr) << failure.what;
        EXPECT_EQ(*client.record->saveFailure, failure.reason) << failure.what;
    }
    EXPECT_FALSE(QFileInfo(in("p.txt")).exists());

    if (geteuid() != 0) {
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        save(in("p.zvrj"));
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_FALSE(client.record->isSaved);
        EXPECT_EQ(bytesOf(autosave), autosaved);
    }

    save(in("p.zvrj"));
    EXPECT_TRUE(client.record->isSaved);
    EXPECT_TRUE(client.record->isAutoSaved);
    EXPECT_EQ(client.record->saveFailure, nullptr);
    EXPECT_FALSE(QFileInfo(autosave).exists());
    EXPECT_NE(bytesOf(in("p.zvrj")), saved);
}

// On a file system mounted read-only, saves and autosaves fail with the system's reason, whether the file is there
// already or not, and what was written before stays.
TEST_F(Saving, ReadOnlyMountGivesTheSystemsReason)
{
    OwnMount mount(in("mount"));
    if (!mount.mounted)
        GTEST_SKIP() << "this process may not mount a file system";
    addClip("c1", 0);
    save(in("mount/p.zvrj"));
    ASSERT_TRUE(client.record->isSaved);
    addClip("c2", 1000);
    tick(0);
    const QString autosave = autoSavePath();
    ASSERT_EQ(autosave, in("mount/p.autosave.zvrj"));
    const QByteArray saved = bytesOf(in("mount/p.zvrj"));
    const QByteArray autosaved = bytesOf(autosave);
    ASSERT_TRUE(mount.readOnly());

    addClip("c3", 2000);
    tick(10);
    ASSERT_NE(client.record->autoSaveFailure, nullptr);
    EXPECT_EQ(QString(*client.record->autoSaveFailure), strerror(EROFS)) << "the autosave, over its earlier file";
    for (const QString& path : { in("mount/p.zvrj"), in("mount/q.zvrj") }) {
        save(path);
        EXPECT_FALSE(client.record->isSaved) << path.toStdString();
        ASSERT_NE(client.record->saveFailure, nullptr) << path.toStdString();
        EXPECT_EQ(QString(*client.record->saveFailure), strerror(EROFS)) << path.toStdString();
    }
    EXPECT_EQ(bytesOf(in("mount/p.zvrj")), saved);
    EXPECT_EQ(bytesOf(autosave), autosaved);
    EXPECT_FALSE(QFileInfo::exists(in("mount/q.zvrj")));
}

TEST_F(Saving, AutosaveWaitsTenSecondsAfterTheLastOne)
{
    addClip("c1", 0);
    tick(0.1);
    const QString autosave = controller.projectsFolder + "/autosave.zvrj";
    ASSERT_TRUE(QFileInfo(autosave).isFile()) << "the first change after start-up is autosaved at once";
    const QByteArray first = bytesOf(autosave);

    tick(3);
    EXPECT_EQ(bytesOf(autosave), first) << "nothing changed";
    addClip("c2", 1000);
    EXPECT_FALSE(client.record->isAutoSaved);
    for (double second : { 3.1, 5.0, 10.0 }) {
        tick(second);
        EXPECT_EQ(bytesOf(autosave), first) << second;
    }
    tick(10.1);
    EXPECT_TRUE(client.record->isAutoSaved);
    EXPECT_NE(bytesOf(autosave), first);
    EXPECT_FALSE(client.record->isSaved);

    // A clock set back does not write.
    addClip("c3", 2000);
    tick(-100);
    EXPECT_FALSE(client.record->isAutoSaved);
    tick(20.1);
    EXPECT_TRUE(client.record->isAutoSaved);
    const QStringList left = QDir(controller.projectsFolder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList { "autosave.zvrj" }) << "no temporary file is left behind";
}

TEST_F(Saving, AFailedAutosaveKeepsThePreviousOneAndRetriesLater)
{
    addClip("c1", 0);
    tick(0);
    const QString autosave = autoSavePath();
    const QByteArray good = bytesOf(autosave);
    addClip("c2", 1000);
    EXPECT_EQ(client.record->autoSaveFailure, nullptr);
    {
        DiskFull full;
        tick(10);
        ASSERT_NE(client.record->autoSaveFailure, nullptr) << "the user is to hear of it";
        EXPECT_EQ(*client.record->autoSaveFailure, strerror(EFBIG));
        ASSERT_NE(client.record->autoSaveFailurePath, nullptr);
        EXPECT_EQ(*client.record->autoSaveFailurePath, autosave);
        addClip("c3", 2000);
        const int told = client.changes;
        tick(20);
        tick(30);
        EXPECT_EQ(client.changes, told) << "a run of failures is told once";
    }
    EXPECT_FALSE(client.record->isAutoSaved);
    EXPECT_EQ(bytesOf(autosave), good);
    tick(35);
    EXPECT_FALSE(client.record->isAutoSaved) << "a failed attempt waits its ten seconds too";
    tick(40);
    EXPECT_TRUE(client.record->isAutoSaved);
    EXPECT_NE(bytesOf(autosave), good);
    EXPECT_EQ(client.record->autoSaveFailure, nullptr);
    EXPECT_EQ(client.record->autoSaveFailurePath, nullptr);
}

TEST_F(Saving, TheTimerAutosavesAChangedProject)
{
    controller.setClock([] { return QDateTime::currentDateTimeUtc(); });
    ASSERT_NE(nullptr, autosaveTimer());
    autosaveTimer()->start();
    addClip("c1", 0);
    QElapsedTimer waited;
    waited.start();
    while (!client.record->isAutoSaved && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(client.record->isAutoSaved);
    EXPECT_TRUE(QFileInfo(controller.projectsFolder + "/autosave.zvrj").isFile());
}

// The tape of the last autosave, kept to lend its memory to the next one, shares the pictures of the clips it took: a
// new project lets go of it with the closed project's clips.
TEST_F(Saving, ANewProjectLetsGoOfThePicturesOfTheLastAutosave)
{
    {
        QPixmap pixels(32, 18);
        pixels.fill(Qt::red);
        Types::Image preview;
        static_cast<QPixmap&>(preview) = pixels;
        auto chain = edit();
        Timeline::Clip* made = makeClip("c1", Timeline::FreeAudioTrack, makeFile("/media/c1"));
        made->preview = &preview;
        chain.value->clips[made] = at(Timeline::FreeAudioTrack, 0, 1000);
    }
    settle();
    ASSERT_NE(clip("c1"), nullptr);
    const Types::Image* shown = clip("c1")->preview; // the owner's, which outlives the clip
    ASSERT_TRUE(shown && shown->isDetached());
    tick(0);
    ASSERT_TRUE(client.record->isAutoSaved);
    ASSERT_FALSE(shown->isDetached()) << "the autosave's tape holds the picture";

    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Flush);
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Prepare);
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Ready);
    settle();
    EXPECT_TRUE(timeline->clips.empty());
    EXPECT_TRUE(shown->isDetached()) << "nothing of the closed project holds its picture";
}

TEST_F(Saving, ANewProjectIsEmptySavedAndNotUndoable)
{
    addClip("c1", 0);
    save(in("p.zvrj"));
    addClip("c2", 1000);
    tick(0);
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Flush);
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Prepare);
    EXPECT_TRUE(timeline->clips.empty());
    {
        struct FormatEditor : Message::View<Media::Video>
        {
            FormatEditor()
                : Message::Details::Agent("Test::NewProjectDialog", false)
            { }
        } dialog;
        dialog.change(timeline).value->width = 1920;
    }
    addClip("intro", 0);
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Ready);
    settle();
    EXPECT_EQ(timeline->width, 1920);
    EXPECT_EQ(timeline->clips.size(), 1u);
    EXPECT_FALSE(client.record->canUndo);
    EXPECT_FALSE(client.record->canRedo);
    EXPECT_TRUE(client.record->isSaved);
    EXPECT_TRUE(client.record->isAutoSaved);
    EXPECT_EQ(client.record->savePath, nullptr);
    EXPECT_TRUE(QFileInfo(in("p.zvrj")).isFile());
    EXPECT_FALSE(QFileInfo(in("p.autosave.zvrj")).exists());
}

// Only autosave files are ever removed: a recent-projects entry naming another file is neither offered nor deleted.
TEST(StateStartup, TheAutosaveOfAnEarlierRunIsOffered)
{
    QTemporaryDir folder;
    const QString projects = folder.path() + "/projects";
    QDir().mkpath(projects);
    const QString next = folder.path() + "/a.autosave.zvrj";
    const QString general = projects + "/autosave.zvrj";
    const QString notes = folder.path() + "/notes.txt";
    for (const QString& file : { next, general, notes })
        ASSERT_TRUE(writeText(file, "left by an earlier run"));

    struct Case
    {
        const char* what;
        QString lastProject;
        QString offered;
    } const cases[] = {
        { "next to the last project", folder.path() + "/a.zvrj", next },
        { "no such project: the projects folder's", folder.path() + "/b.zvrj", general },
        { "no recent project", "", general },
        { "a recent entry that is no project", notes, general },
    };
    for (const Case& c : cases) {
        Connection::Synchronizer synchronizer;
        FakeOwner owner;
        State::Controller controller;
        controller.projectsFolder = projects;
        controller.lastProject = c.lastProject;
        Timeline::Object* timeline = owner.addTimeline();
        StateClient client;
        client.attach(timeline);
        ASSERT_NE(client.record->autoSavePath, nullptr) << c.what;
        EXPECT_EQ(*client.record->autoSavePath, c.offered) << c.what;
        EXPECT_TRUE(client.record->isSaved) << c.what;
        EXPECT_TRUE(client.record->isAutoSaved) << c.what;
        // Declining the offer drops the autosave, never the project's own or an unrelated file.
        client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Flush);
        EXPECT_TRUE(QFileInfo(notes).isFile()) << c.what;
        EXPECT_FALSE(QFileInfo(c.offered).exists()) << c.what;
        ASSERT_TRUE(writeText(c.offered, "left by an earlier run"));
    }
    QFile::remove(next);
    QFile::remove(general);
    Connection::Synchronizer synchronizer;
    FakeOwner owner;
    State::Controller controller;
    controller.projectsFolder = projects;
    controller.lastProject = notes;
    StateClient client;
    client.attach(owner.addTimeline());
    EXPECT_EQ(client.record->autoSavePath, nullptr);
}

// A save or an autosave killed halfway leaves the previous project readable.
TEST_F(Saving, AKilledSaveLeavesTheOldProjectReadable)
{
    for (int i = 0; i < 300; ++i)
        addClip("c" + std::to_string(i), i * 100);
    save(in("p.zvrj"));
    addClip("late", 50000);
    for (int delayUs : { 0, 2000, 10000, 40000 }) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                State::WriteBundle(in("p.zvrj"), timeline);
        }
        usleep(delayUs);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_EQ(State::GetBundleVersion(in("p.zvrj")), 3) << delayUs;
        Serialize::ObjectStorage storage;
        std::unique_ptr<Timeline::Object> read(State::ReadBundleAs<Timeline::Object>(in("p.zvrj"), storage));
        ASSERT_NE(read, nullptr) << delayUs;
        EXPECT_GE(read->clips.size(), 300u);
        for (const auto& [clip, timing] : read->clips) {
            delete clip->file;
            delete clip;
        }
    }
}

// The interface thread only takes the snapshot: the file is written beside it and counts once it is in place.
TEST_F(SavingMany, TheAutosaveIsWrittenBesideTheInterfaceThread)
{
    const std::string before = content();
    controller.periodic();
    EXPECT_FALSE(QFileInfo(autosave).exists()) << "the tick came back before the file was written";
    EXPECT_FALSE(client.record->isAutoSaved) << "nothing is claimed before the file is in place";
    EXPECT_FALSE(controller.finishAutoSaves(0));
    ASSERT_TRUE(controller.finishAutoSaves(60000));
    EXPECT_TRUE(client.record->isAutoSaved);
    EXPECT_EQ(autoSavePath(), autosave);
    EXPECT_TRUE(read(autosave) == before);
    EXPECT_EQ(leftInProjects(), QStringList { "autosave.zvrj" }) << "no temporary file is left behind";
}

// Every entry of a bundle file, unpacked, by name, with what each write makes up anew left out: the ids of the
// archive's predeclaration list and its records, objects made for the write that read as nothing, and the names of the
// pictures' entries, numbered instead in the order the archive names them.
std::map<QString, QByteArray> entries(const QString& path)
{
    std::map<QString, QByteArray> unpacked;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return unpacked;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile entry(&zip);
        if (entry.open(QIODevice::ReadOnly))
            unpacked[zip.getCurrentFileName()] = entry.readAll();
    }
    const auto archive = unpacked.find(QStringLiteral("project.xml"));
    if (archive == unpacked.end())
        return unpacked;
    QString xml = QString::fromUtf8(archive->second);
    xml.replace(QRegularExpression(QStringLiteral("(type=\"Predeclar(?:e|ator)\" objectId=)\"[0-9]+\"")),
        QStringLiteral("\\1\"?\""));
    std::map<QString, QString> numbered;
    QString named;
    int last = 0;
    auto picture = QRegularExpression(QStringLiteral("images/\\{[-0-9a-f]+\\}\\.png")).globalMatch(xml);
    while (picture.hasNext()) {
        const QRegularExpressionMatch match = picture.next();
        QString& number = numbered[match.captured()];
        if (number.isEmpty())
            number = QString("images/%1.png").arg(numbered.size());
        named += xml.mid(last, match.capturedStart() - last) + number;
        last = match.capturedEnd();
    }
    named += xml.mid(last);
    std::map<QString, QByteArray> result;
    for (const auto& [name, bytes] : unpacked) {
        const auto number = numbered.find(name);
        result[number == numbered.end() ? name : number->second] = bytes;
    }
    result[QStringLiteral("project.xml")] = named.toUtf8();
    return result;
}

// The autosave, written from a snapshot on a thread of its own, holds what a save of the same project writes, byte for
// byte: the archive, the pictures and the versions.
TEST_F(SavingMany, TheAutosaveHoldsWhatASaveWrites)
{
    {
        auto chain = edit();
        const Timeline::Clip* first = chain.value->clips.begin()->first;
        const Timeline::Clip* second = std::next(chain.value->clips.begin())->first;
        chain.value->addLink(first, second, 250);
    }
    settle();
    tick(0);
    ASSERT_TRUE(client.record->isAutoSaved);
    ASSERT_TRUE(State::WriteBundle(in("saved.zvrj"), timeline));
    const auto autosaved = entries(autosave);
    const auto saved = entries(in("saved.zvrj"));
    ASSERT_GT(saved.size(), 2u) << "versions, the archive and the pictures";
    ASSERT_EQ(saved.count("project.xml"), 1u);
    EXPECT_TRUE(saved.at("project.xml").contains("Timeline::Link"));
    EXPECT_TRUE(autosaved == saved);
    for (const auto& [name, bytes] : saved) {
        const auto found = autosaved.find(name);
        EXPECT_TRUE(found != autosaved.end() && found->second == bytes) << name.toStdString();
    }
}

// What changes while the file is written is not in it: the project stays not autosaved until the next write has it.
TEST_F(SavingMany, AChangeWhileTheAutosaveIsWrittenLeavesTheProjectNotAutosaved)
{
    const std::string before = content();
    controller.periodic();
    {
        auto chain = editClip(clip("c7"));
        chain.value->volume = 40;
    }
    settle();
    ASSERT_TRUE(controller.finishAutoSaves(60000));
    EXPECT_FALSE(client.record->isAutoSaved);
    EXPECT_EQ(autoSavePath(), autosave) << "the file written is the autosave all the same";
    EXPECT_TRUE(read(autosave) == before);
    tick(9.9);
    EXPECT_FALSE(client.record->isAutoSaved) << "the next write waits its ten seconds";
    tick(10);
    EXPECT_TRUE(client.record->isAutoSaved);
    EXPECT_TRUE(read(autosave) == content());
    EXPECT_FALSE(read(autosave) == before);
}

// An autosave whose file is in place, but whose result the interface thread has not taken yet, goes with a project
// that is discarded: nothing else names its file.
TEST_F(Saving, AnAutosaveInPlaceButNotTakenGoesWithTheDiscardedProject)
{
    addClip("c1", 0);
    controller.periodic();
    const QString autosave = controller.projectsFolder + "/autosave.zvrj";
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo(autosave).exists() && waited.elapsed() < 60000)
        QThread::msleep(1);
    ASSERT_TRUE(QFileInfo(autosave).isFile());
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Flush);
    EXPECT_FALSE(QFileInfo(autosave).exists());
    EXPECT_TRUE(controller.finishAutoSaves(0));
    EXPECT_EQ(autoSavePath(), "");
}

// Whatever ends the project while its autosave is written leaves no part of a file, and no autosave the project does
// not keep.
class EndingWhileAutosaving : public SavingMany, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(EndingWhileAutosaving, LeavesNoPartOfAFile)
{
    const std::string ending = GetParam();
    // A first autosave in place: the one being written is the second.
    tick(0);
    ASSERT_TRUE(QFileInfo(autosave).isFile());
    {
        auto chain = editClip(clip("c7"));
        chain.value->volume = 40;
    }
    settle();
    const std::string changed = content();
    now = start.addSecs(10);
    controller.periodic();
    ASSERT_FALSE(controller.finishAutoSaves(0)) << "the write is in flight";
    QElapsedTimer took;
    took.start();
    using SaveLoad = State::SaveLoad<Timeline::Object>;
    if (ending == "save") {
        save(in("p.zvrj"));
    } else if (ending == "discard") {
        client.saveLoad(timeline, SaveLoad::Flush);
    } else if (ending == "new project") {
        client.saveLoad(timeline, SaveLoad::Flush);
        client.saveLoad(timeline, SaveLoad::Prepare);
        client.saveLoad(timeline, SaveLoad::Ready);
    } else if (ending == "close") {
        client.detach();
        owner.removeTimeline(timeline);
        settle();
    }
    const qint64 ended = took.elapsed();
    if (ending == "save")
        EXPECT_TRUE(read(in("p.zvrj")) == changed);
    EXPECT_TRUE(controller.finishAutoSaves(0)) << ending;
    if (ending == "close") {
        // The project was neither saved nor discarded: its autosave stays, the one before or the new one, whole.
        EXPECT_FALSE(read(autosave).empty());
        EXPECT_EQ(leftInProjects(), QStringList { "autosave.zvrj" });
    } else {
        EXPECT_TRUE(leftInProjects().isEmpty()) << ending << ": " << leftInProjects().join(", ").toStdString();
        EXPECT_EQ(autoSavePath(), "") << ending;
    }
    // The write stops within a piece of the archive, or puts the file it has finished into place. A save's own work,
    // timed again now that nothing is in flight, is not counted.
    qint64 ownWork = 0;
    if (ending == "save") {
        took.restart();
        save(in("again.zvrj"));
        ownWork = took.elapsed();
    }
    EXPECT_LT(ended - ownWork, 20000) << ending << ", of which the ending's own work is about " << ownWork << " ms";
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingWhileAutosaving, ::testing::Values("save", "discard", "new project", "close"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        std::string name = info.param;
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        return name;
    });

} // namespace
} // namespace StateTest
