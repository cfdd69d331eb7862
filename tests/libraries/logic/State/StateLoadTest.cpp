#include "StateFixture.h"

#include "serialize/Bundle.h"

#include "Types/Image.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace StateTest {
namespace {

using Record = State::LoadState<Timeline::Object>;

// The main window's side of a load: it sees the load state records come and go and answers them.
class Answerer : public State::LoadStateView<Timeline::Object>
{
public:
    Answerer()
        : Message::Details::Agent("Test::LoadAnswerer", false)
    {
        Message::View<Record>::observeAllNewObjects(true);
    }

    // Answers the open record: replacement texts by missing path (an empty text skips the file), then finish.
    void answer(const std::map<QString, QString>& replacements, bool abort = false, bool finish = true)
    {
        ASSERT_NE(open, nullptr);
        std::list<Types::String> texts;
        auto chain = loadStateChange(open);
        for (auto& [key, value] : chain.value->invalidPath2updatedPath) {
            const auto found = replacements.find(*key);
            if (found != replacements.end())
                value = &texts.emplace_back(found->second);
        }
        chain.value->isAborted = abort;
        chain.value->isFinished = finish;
    }
    // A request that tries to turn the engine's own findings around.
    void forge()
    {
        auto chain = loadStateChange(open);
        chain.value->isFailed = false;
        chain.value->isObsolete = false;
        chain.value->isNewer = false;
        chain.value->isFinished = true;
    }

    std::vector<std::string> missing() const
    {
        std::vector<std::string> paths;
        for (const auto& [key, value] : open->invalidPath2updatedPath)
            paths.push_back(key->toStdString());
        return paths;
    }

    const Record* open = nullptr;
    Record seen; // the record as it was when it started: the findings of the read
    int added = 0;
    int started = 0;
    int removed = 0;
    std::vector<bool> startedAborted; // of each record as it started: whether it had been given up
    std::function<void()> onStart; // runs as a record starts

protected:
    void loadStateAdded(const Record* record) override
    {
        open = record;
        ++added;
    }
    void loadStateChanged(const Record*, const Record* old, const Record* now) override
    {
        if (old->isStarted || !now->isStarted)
            return;
        seen.target = now->target;
        seen.isStarted = now->isStarted;
        seen.isFailed = now->isFailed;
        seen.isObsolete = now->isObsolete;
        seen.isNewer = now->isNewer;
        startedAborted.push_back(now->isAborted);
        ++started;
        if (onStart)
            onStart();
    }
    void loadStateRemoved(const Record* record) override
    {
        if (record == open)
            open = nullptr;
        ++removed;
    }
};

class Loading : public StateFixture
{
public:
    Loading() { QDir().mkpath(controller.projectsFolder); }

    QString in(const QString& name) const { return folder.path() + "/" + name; }

    // A project with two clips of one video file, its own audio, a title and a free audio clip; with `pictures`, both
    // video clips show one preview and the title another.
    void build(const QString& videoPath, bool pictures = false)
    {
        Media::File* video = makeFile(videoPath);
        auto chain = edit();
        Timeline::Clip* v1 = makeClip("v1", Timeline::VideoTrack, video);
        Timeline::Clip* a1 = makeClip("a1", Timeline::VideoAudioTrack, video);
        Timeline::Clip* v2 = makeClip("v2", Timeline::VideoTrack, video);
        Timeline::Clip* title = makeClip("t1", Timeline::TitleTrack);
        title->overlay = new Overlay::Preset;
        title->overlay->scriptId = "roll";
        chain.value->clips[v1] = at(Timeline::VideoTrack, 0, 3000);
        chain.value->clips[a1] = at(Timeline::VideoAudioTrack, 0, 3000);
        chain.value->clips[v2] = at(Timeline::VideoTrack, 3000, 2000);
        chain.value->clips[title] = at(Timeline::TitleTrack, 500, 1000);
        chain.value->clips[makeClip("m1", Timeline::FreeAudioTrack, makeFile(in("music.wav")))]
            = at(Timeline::FreeAudioTrack, 0, 4000);
        chain.value->addLink(v1, a1, 0).addLink(v1, title, 500);
        chain.value->frameRateN = 30;
        if (pictures) {
            images.emplace_back(32, 24).fill(Qt::darkCyan);
            v1->preview = v2->preview = &images.back();
            images.emplace_back(16, 16).fill(QColor(200, 40, 90));
            title->preview = &images.back();
        }
    }
    // A project of `count` video clips in a row, cut from four files that are there.
    void buildMany(int count)
    {
        std::vector<Media::File*> files;
        for (int i = 0; i < 4; ++i) {
            const QString path = in(QString("movie-%1.mp4").arg(i));
            ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
            files.push_back(makeFile(path));
        }
        auto chain = edit();
        for (int i = 0; i < count; ++i) {
            chain.value->clips[makeClip("c" + std::to_string(i), Timeline::VideoTrack, files[i % files.size()])]
                = at(Timeline::VideoTrack, i * 1000LL, 1000);
        }
    }
    // Saves the timeline to `name` and leaves it empty, as a new project does; its content as it was saved.
    std::string saveAndEmpty(const QString& name)
    {
        settle();
        const std::string saved = describe();
        save(in(name));
        client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Prepare);
        client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Ready);
        return saved;
    }
    // The preview of every clip by name; a null image for none.
    std::map<std::string, QImage> previews() const
    {
        std::map<std::string, QImage> found;
        for (const auto& [clip, timing] : timeline->clips)
            found[clip->name->toStdString()] = clip->preview ? clip->preview->toImage() : QImage();
        return found;
    }
    // The project entry of a saved bundle with what is fresh on every save numbered in the order met: the pictures'
    // names and the object ids. The test folder is written as "FOLDER".
    QString projectEntry(const QString& path) const
    {
        QuaZip zip(path);
        if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile("project.xml"))
            return {};
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly))
            return {};
        const QString text = QString::fromUtf8(entry.readAll()).replace(folder.path(), "FOLDER");
        const QRegularExpression fresh(
            "images/\\{[0-9a-f-]+\\}\\.png|(?<=objectId=\")[0-9]+|(?<=type=\"ObjectRef\" value=\")[1-9][0-9]*");
        std::map<QString, int> numbers;
        QString normalised;
        int from = 0;
        for (auto match = fresh.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            const int number = numbers.emplace(found.captured(), static_cast<int>(numbers.size()) + 1).first->second;
            const bool picture = found.captured().startsWith("images/");
            normalised += text.mid(from, found.capturedStart() - from)
                + (picture ? QString("images/%1.png").arg(number) : QString::number(number));
            from = found.capturedEnd();
        }
        return normalised + text.mid(from);
    }
    // The pictured project with undo steps that name every clip, and the clip "v2" copied.
    void buildWithStepsAndACopy()
    {
        ASSERT_TRUE(QFile(in("music.wav")).open(QIODevice::WriteOnly));
        ASSERT_TRUE(QFile(in("video.mp4")).open(QIODevice::WriteOnly));
        build(in("video.mp4"), true);
        settle();
        edit().value->clips.erase(clip("t1"));
        settle();
        client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
        settle();
        ASSERT_EQ(timeline->clips.size(), 5u);
        picker.pick(timeline, { clip("v2") });
        client.copyPaste(timeline, State::CopyPaste<Timeline::Object>::Copy);
        settle();
    }
    // Asks for a load and waits until its file has been read, as the main window's loop does.
    void load(const QString& path)
    {
        client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Load, path);
        read();
    }
    // Runs the event loop until the open load has its findings (the file is read off the GUI thread).
    void read()
    {
        QElapsedTimer waited;
        waited.start();
        while (answerer.open && !answerer.open->isStarted && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    void save(const QString& path) { client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Save, path); }
    // Runs the event loop until the load engine has gone, as the main window's nested loop does.
    void finish()
    {
        for (int pass = 0; pass < 10 && answerer.open; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            settle();
        }
    }

    Answerer answerer;
    Picker picker;
    std::list<Types::Image> images;
};

// A saved project reads back to an equal model, pictures included, and saving it again writes the same entry.
TEST_F(Loading, ASavedProjectReadsBackEqualAndSavesTheSameEntryAgain)
{
    ASSERT_TRUE(QFile(in("music.wav")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(in("video.mp4")).open(QIODevice::WriteOnly));
    build(in("video.mp4"), true);
    settle();
    const std::string original = describe();
    const auto pictures = previews();
    ASSERT_FALSE(pictures.at("v1").isNull());

    save(in("first.zvrj"));
    const QString entry = projectEntry(in("first.zvrj"));
    ASSERT_TRUE(entry.contains(QRegularExpression("images/[0-9]+\\.png"))) << "the pictures are named in the entry";

    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Prepare);
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Ready);
    load(in("first.zvrj"));
    answerer.answer({});
    finish();
    EXPECT_EQ(describe(), original);
    EXPECT_EQ(previews(), pictures);

    // Saved twice, the read project writes one entry, also when the second save finds its pictures encoded.
    save(in("second.zvrj"));
    const QString again = projectEntry(in("second.zvrj"));
    EXPECT_TRUE(again.contains(QRegularExpression("images/[0-9]+\\.png"))) << "the pictures are named in the entry";
    save(in("third.zvrj"));
    EXPECT_EQ(projectEntry(in("third.zvrj")).toStdString(), again.toStdString());
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Prepare);
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Ready);
    load(in("third.zvrj"));
    answerer.answer({});
    finish();
    EXPECT_EQ(describe(), original);
    EXPECT_EQ(previews(), pictures);
}

// Opening a project drops the undo steps before it, but what the clipboard holds still pastes, file included.
TEST_F(Loading, TheClipboardOutlivesOpeningAProject)
{
    ASSERT_TRUE(QFile(in("music.wav")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(in("video.mp4")).open(QIODevice::WriteOnly));
    struct Case
    {
        const char* what;
        const char* name;
        int operation;
        QString path;
    } const cases[] = {
        { "a copied clip", "m1", State::CopyPaste<Timeline::Object>::Copy, in("music.wav") },
        { "a cut clip, the only one of its file", "m1", State::CopyPaste<Timeline::Object>::Cut, in("music.wav") },
    };
    build(in("video.mp4"));
    settle();
    save(in("p.zvrj"));
    for (const Case& c : cases) {
        edit().value->clips.erase(clip("a1"));
        settle();
        picker.pick(timeline, { clip(c.name) });
        client.copyPaste(timeline, c.operation);
        settle();
        ASSERT_TRUE(client.record->canUndo) << c.what;

        load(in("p.zvrj"));
        answerer.answer({});
        finish();
        settle();
        EXPECT_FALSE(client.record->canUndo) << c.what;
        ASSERT_TRUE(client.record->canPaste) << c.what;
        EXPECT_EQ(timeline->clips.size(), 5u) << c.what;

        client.copyPaste(timeline, State::CopyPaste<Timeline::Object>::Paste, 50000);
        int pasted = 0;
        for (const auto& [each, timing] : timeline->clips) {
            if (timing.timestamp != 50000)
                continue;
            ++pasted;
            EXPECT_EQ(each->name->toStdString(), c.name) << c.what;
            ASSERT_NE(each->file, nullptr) << c.what;
            EXPECT_EQ(*each->file->path, c.path) << c.what;
        }
        EXPECT_EQ(pasted, 1) << c.what;
        settle();
        client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
        EXPECT_EQ(timeline->clips.size(), 5u) << c.what << ": the paste undoes";
    }
}

// New Project empties the timeline as an opening does: the clips that go are kept archived only where the clipboard
// still names them, since no undo step before the new project will ever run; what the clipboard holds still pastes.
TEST_F(Loading, NewProjectArchivesOnlyTheClipsTheClipboardHolds)
{
    ASSERT_NO_FATAL_FAILURE(buildWithStepsAndACopy());
    const QImage copied = previews().at("v2");

    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Prepare);
    EXPECT_TRUE(timeline->clips.empty());
    EXPECT_EQ(controller.archivedClips(), 1u);
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Ready);
    settle();
    EXPECT_FALSE(client.record->canUndo);
    EXPECT_EQ(controller.archivedClips(), 1u);
    ASSERT_TRUE(client.record->canPaste);
    client.copyPaste(timeline, State::CopyPaste<Timeline::Object>::Paste, 0);
    ASSERT_EQ(timeline->clips.size(), 1u);
    const Timeline::Clip* pasted = timeline->clips.begin()->first;
    EXPECT_EQ(pasted->name->toStdString(), "v2");
    ASSERT_NE(pasted->file, nullptr);
    EXPECT_EQ(*pasted->file->path, in("video.mp4"));
    ASSERT_NE(pasted->preview, nullptr);
    EXPECT_EQ(pasted->preview->toImage(), copied);
}

// A project that closes lets its clips go as New Project does, with no step recorded for their going: the steps so far
// go first and only the clip the clipboard holds stays archived. Its format and save state stay as they were.
TEST_F(Loading, ClosingArchivesOnlyTheClipsTheClipboardHolds)
{
    ASSERT_NO_FATAL_FAILURE(buildWithStepsAndACopy());
    save(in("closing.zvrj"));
    ASSERT_TRUE(client.record->isSaved);

    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Close);
    EXPECT_TRUE(timeline->clips.empty());
    EXPECT_TRUE(timeline->links.empty());
    EXPECT_EQ(controller.archivedClips(), 1u) << "each clip that went was archived for a step";
    EXPECT_FALSE(controller.undoStack(timeline)->canUndo());
    EXPECT_EQ(timeline->frameRateN, 30);
    EXPECT_TRUE(client.record->isSaved);
}

TEST_F(Loading, SaveLoadAndSaveAgainGiveTheSameProject)
{
    ASSERT_TRUE(QFile(in("music.wav")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(in("video.mp4")).open(QIODevice::WriteOnly));
    build(in("video.mp4"));
    settle();
    const std::string original = describe();
    save(in("first.zvrj"));
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Prepare);
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Ready);
    ASSERT_TRUE(timeline->clips.empty());

    load(in("first.zvrj"));
    ASSERT_NE(answerer.open, nullptr);
    EXPECT_TRUE(answerer.seen.isStarted);
    EXPECT_FALSE(answerer.seen.isFailed);
    EXPECT_TRUE(answerer.missing().empty());
    EXPECT_EQ(*answerer.open->path, in("first.zvrj"));
    EXPECT_TRUE(timeline->clips.empty()) << "nothing is swapped in before the answer";
    answerer.answer({});
    EXPECT_TRUE(timeline->clips.empty()) << "the swap runs from the event loop";
    finish();
    EXPECT_EQ(answerer.removed, 1);
    EXPECT_EQ(describe(), original);
    EXPECT_EQ(timeline->frameRateN, 30);
    for (const auto& [clip, timing] : timeline->clips) {
        if (clip->file) {
            EXPECT_TRUE(clip->file->isOpened);
            EXPECT_TRUE(clip->file->isOpening);
        }
    }
    EXPECT_EQ(*client.record->savePath, in("first.zvrj"));
    EXPECT_TRUE(client.record->isSaved);
    EXPECT_TRUE(client.record->isAutoSaved);
    settle();
    EXPECT_FALSE(client.record->canUndo) << "opening a project cannot be undone";
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    EXPECT_EQ(describe(), original);

    // The loaded clips are remembered like any others: edits of them undo.
    edit().value->clips.erase(clip("m1"));
    settle();
    client.undoRedo(timeline, State::UndoRedo<Timeline::Object>::Undo);
    EXPECT_EQ(describe(), original);

    save(in("second.zvrj"));
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Prepare);
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Ready);
    load(in("second.zvrj"));
    answerer.answer({});
    finish();
    EXPECT_EQ(describe(), original);
}

void writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries)
{
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto& [name, bytes] : entries) {
        QuaZipFile entry(&zip);
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
        ASSERT_EQ(entry.write(bytes), bytes.size());
        entry.close();
    }
    zip.close();
}

// The start of a project of the old stream format.
QByteArray oldStream()
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << QString("v0.0001") << QString("the rest of an old project");
    return bytes;
}

QByteArray versions(const char* version)
{
    return QString("<?xml version=\"1.0\"?><versions><project file=\"project.xml\" version=\"%1\"/></versions>")
        .arg(version)
        .toUtf8();
}

TEST_F(Loading, DamagedObsoleteAndForeignFilesFailAndLeaveTheProject)
{
    build(in("video.mp4"));
    settle();
    save(in("good.zvrj"));
    QFile good(in("good.zvrj"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    good.close();
    QByteArray project;
    {
        QuaZip zip(in("good.zvrj"));
        ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
        ASSERT_TRUE(zip.setCurrentFile("project.xml"));
        QuaZipFile entry(&zip);
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        project = entry.readAll();
    }
    Timeline::Clip lonely;
    ASSERT_TRUE(State::WriteBundle(in("clip.zvrj"), &lonely));

    const auto file = [this](const QString& name, const QByteArray& content) {
        QFile out(in(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return in(name);
    };
    struct Case
    {
        const char* what;
        QString path;
        bool obsolete;
        bool newer = false;
    };
    std::vector<Case> cases {
        { "missing file", in("nowhere.zvrj"), false },
        { "empty path", "", false },
        { "plain text", file("text.zvrj", "hello, this is no project"), false },
        { "old stream format", file("old.zvrj", oldStream()), true },
        { "truncated bundle", file("cut.zvrj", bytes.left(bytes.size() / 2)), false },
        { "a clip as root", in("clip.zvrj"), false },
    };
    writeZip(in("v4.zvrj"), { { "versions.xml", versions("4") }, { "project.xml", project } });
    writeZip(in("noentry.zvrj"), { { "versions.xml", versions("3") } });
    writeZip(
        in("halfxml.zvrj"), { { "versions.xml", versions("3") }, { "project.xml", project.left(project.size() / 2) } });
    QByteArray foreign = project;
    foreign.replace("Timeline::Object", "Nobody::Knows");
    writeZip(in("foreign.zvrj"), { { "versions.xml", versions("3") }, { "project.xml", foreign } });
    cases.push_back({ "version 4", in("v4.zvrj"), false, true });
    cases.push_back({ "no project entry", in("noentry.zvrj"), false });
    cases.push_back({ "project cut off", in("halfxml.zvrj"), false });
    cases.push_back({ "unregistered class", in("foreign.zvrj"), false });

    const std::string before = describe();
    for (const Case& c : cases) {
        load(c.path);
        ASSERT_NE(answerer.open, nullptr) << c.what;
        EXPECT_TRUE(answerer.seen.isFailed) << c.what;
        EXPECT_EQ(answerer.seen.isObsolete, c.obsolete) << c.what;
        EXPECT_EQ(answerer.seen.isNewer, c.newer) << c.what;
        answerer.answer({});
        finish();
        EXPECT_EQ(answerer.open, nullptr) << c.what << ": the waiting side is released";
        EXPECT_EQ(describe(), before) << c.what;
        EXPECT_EQ(*client.record->savePath, in("good.zvrj")) << c.what;
    }

    // A forged answer cannot turn a failed load into a swap.
    load(in("text.zvrj"));
    answerer.forge();
    finish();
    EXPECT_EQ(describe(), before);

    // Restoring without an autosave fails like a missing file.
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Restore);
    read();
    ASSERT_NE(answerer.open, nullptr);
    EXPECT_TRUE(answerer.seen.isFailed);
    answerer.answer({});
    finish();
    EXPECT_EQ(describe(), before);
}

// A project graph as a file may hold it: well-formed, each object of it archived, but possibly impossible for the
// model. The baseline is a project the program could have saved; each case breaks one rule of who owns what or puts a
// number there that no project holds.
struct Graph
{
    Graph()
    {
        file.path = &path;
        file.videoTracks = { &track };
        track.file = &file;
        video.type = Timeline::VideoTrack;
        video.file = &file;
        video.name = &videoName;
        video.sourceDuration = 8000;
        video.transition = &transition;
        video.effects = { &effect };
        title.type = Timeline::TitleTrack;
        title.name = &titleName;
        title.overlay = &preset;
        title.transition = &otherTransition;
        title.effects = { &otherEffect };
        title.unlimitedDuration = true;
        preset.items.emplace_back();
        project.clips[&video] = StateFixture::at(Timeline::VideoTrack, 0, 3000);
        project.clips[&title] = StateFixture::at(Timeline::TitleTrack, 500, 1000);
        project.addLink(&video, &title, 500);
    }

    Types::String path { QStringLiteral("/nowhere/video.mp4") };
    Types::String videoName { QStringLiteral("v") };
    Types::String titleName { QStringLiteral("t") };
    Media::File file;
    Media::File otherFile;
    Media::File::Track::Video track;
    Transition::Object transition;
    Transition::Object otherTransition;
    Effect::Object effect;
    Effect::Object otherEffect;
    Overlay::Preset preset;
    Timeline::Clip video;
    Timeline::Clip title;
    Timeline::Clip stray;
    Timeline::Object project;
    Timeline::Object otherProject;
};

// With SPLICERLY_FUZZ_SEEDS naming a folder, the hostile project files below are kept there as seeds of the project
// load's fuzz target, named after their case.
void keepAsSeed(const QString& path, const char* what)
{
    const QString seeds = qEnvironmentVariable("SPLICERLY_FUZZ_SEEDS");
    if (seeds.isEmpty())
        return;
    ASSERT_TRUE(QDir().mkpath(seeds));
    const QString name = QString::fromUtf8(what).replace(QRegularExpression("[^A-Za-z0-9]+"), "-") + ".zvrj";
    QFile::remove(seeds + "/" + name);
    ASSERT_TRUE(QFile::copy(path, seeds + "/" + name)) << name.toStdString();
}

TEST_F(Loading, HostileGraphsAreRefusedAndReleased)
{
    ASSERT_TRUE(QFile(in("music.wav")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(in("video.mp4")).open(QIODevice::WriteOnly));
    build(in("video.mp4"));
    settle();
    save(in("good.zvrj"));
    const std::string before = describe();
    constexpr long long huge = std::numeric_limits<long long>::max();
    constexpr long long least = std::numeric_limits<long long>::min();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinite = std::numeric_limits<double>::infinity();

    struct Case
    {
        const char* what;
        std::function<void(Graph&)> breakIt;
        bool refused;
    };
    const std::vector<Case> cases {
        { "the baseline", [](Graph&) {}, false },
        { "a clip map key naming no object", [](Graph& g) { g.project.clips[nullptr] = g.project.clips[&g.video]; },
            true },
        { "two clips share a transition", [](Graph& g) { g.title.transition = &g.transition; }, true },
        { "two clips share a title", [](Graph& g) { g.video.overlay = &g.preset; }, true },
        { "two clips share an effect", [](Graph& g) { g.title.effects.push_back(&g.effect); }, true },
        { "one effect listed twice on a clip, as an edit can leave it",
            [](Graph& g) { g.video.effects.push_back(&g.effect); }, false },
        { "a missing effect", [](Graph& g) { g.video.effects.push_back(nullptr); }, true },
        { "two files share a track",
            [](Graph& g) {
                g.otherFile.videoTracks = { &g.track };
                g.title.file = &g.otherFile;
            },
            true },
        { "a track names a file no clip plays", [](Graph& g) { g.track.file = &g.otherFile; }, true },
        { "a clip reached only through a link", [](Graph& g) { g.project.addLink(&g.video, &g.stray, 0); }, true },
        { "a link to a master off the timeline", [](Graph& g) { g.project.links[&g.title].master = &g.stray; }, true },
        { "a link without a master", [](Graph& g) { g.project.links[&g.title].master = nullptr; }, true },
        { "a clip of another timeline", [](Graph& g) { g.video.timeline = &g.otherProject; }, true },
        { "a negative duration", [](Graph& g) { g.project.clips[&g.video].duration = -1; }, true },
        { "the greatest start", [](Graph& g) { g.project.clips[&g.title].timestamp = huge; }, true },
        { "the least source position", [](Graph& g) { g.project.clips[&g.video].sourcePosition = least; }, true },
        { "a negative transition", [](Graph& g) { g.project.clips[&g.video].transitionDuration = -2000; }, true },
        { "a negative source length", [](Graph& g) { g.video.sourceDuration = -8000; }, true },
        { "a source of no length",
            [](Graph& g) {
                g.video.sourceDuration = 0;
                g.project.clips[&g.video].sourceDuration = 0;
            },
            true },
        { "a placement of no source length", [](Graph& g) { g.project.clips[&g.video].sourceDuration = 0; }, true },
        { "a source of no length at the least length, as a file of unknown length gives",
            [](Graph& g) {
                g.video.sourceDuration = 0;
                g.project.clips[&g.video] = StateFixture::at(Timeline::VideoTrack, 0, Timeline::Clip::MIN_DURATION);
                g.project.clips[&g.video].sourceDuration = 0;
            },
            false },
        { "the least link offset", [](Graph& g) { g.project.links[&g.title].offset = least; }, true },
        { "a row no track has", [](Graph& g) { g.project.clips[&g.video].trackLevel = -1; }, true },
        { "an unknown track", [](Graph& g) { g.project.clips[&g.video].track = Timeline::TrackType(99); }, true },
        { "a zero frame-rate denominator", [](Graph& g) { g.project.frameRateD = 0; }, true },
        { "a zero frame width", [](Graph& g) { g.project.width = 0; }, true },
        { "a negative sample rate", [](Graph& g) { g.project.sampleRate = -44100; }, true },
        { "a track with a zero frame-rate denominator", [](Graph& g) { g.track.frameRateD = 0; }, true },
        { "a title speed that is no number", [](Graph& g) { g.preset.scriptSpeed = nan; }, true },
        { "an infinite title transform", [](Graph& g) { g.preset.items.front().transform.m11 = infinite; }, true },
    };
    for (const Case& c : cases) {
        for (const bool abort : { false, true }) {
            SCOPED_TRACE(std::string(c.what) + (abort ? ", aborted" : ", finished"));
            Graph graph;
            c.breakIt(graph);
            ASSERT_TRUE(State::WriteBundle(in("hostile.zvrj"), &graph.project));
            if (!abort)
                keepAsSeed(in("hostile.zvrj"), c.what);
            load(in("hostile.zvrj"));
            ASSERT_NE(answerer.open, nullptr);
            EXPECT_EQ(answerer.seen.isFailed, c.refused);
            // The baseline's media file is missing: skipping it keeps its clips.
            answerer.answer({}, abort, true);
            finish();
            EXPECT_EQ(answerer.open, nullptr) << "the waiting side is released";
            if (c.refused || abort) {
                EXPECT_EQ(describe(), before);
                EXPECT_EQ(*client.record->savePath, in("good.zvrj"));
            } else {
                EXPECT_EQ(timeline->clips.size(), 2u);
                load(in("good.zvrj"));
                answerer.answer({});
                finish();
            }
        }
    }

    // Texts no program could write: a reference to an object of the wrong class, times beyond 64 bits.
    Graph graph;
    ASSERT_TRUE(State::WriteBundle(in("edited.zvrj"), &graph.project));
    QByteArray project;
    {
        QuaZip zip(in("edited.zvrj"));
        ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
        ASSERT_TRUE(zip.setCurrentFile("project.xml"));
        QuaZipFile entry(&zip);
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        project = entry.readAll();
    }
    const struct
    {
        const char* what;
        QByteArray from;
        QByteArray to;
    } edits[] = {
        { "a reference of the wrong class", "\"Effect::Object\"", "\"Transition::Object\"" },
        { "a start beyond 64 bits", "<timestamp type=\"int64_t\" value=\"500\"/>",
            "<timestamp type=\"int64_t\" value=\"99999999999999999999\"/>" },
        { "a source length beyond 64 bits", "<sourceDuration type=\"int64_t\" value=\"8000\"/>",
            "<sourceDuration type=\"int64_t\" value=\"-99999999999999999999\"/>" },
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        ASSERT_TRUE(project.contains(edit.from));
        writeZip(in("edited.zvrj"),
            { { "versions.xml", versions("3") }, { "project.xml", QByteArray(project).replace(edit.from, edit.to) } });
        keepAsSeed(in("edited.zvrj"), edit.what);
        load(in("edited.zvrj"));
        ASSERT_NE(answerer.open, nullptr);
        EXPECT_TRUE(answerer.seen.isFailed);
        answerer.answer({});
        finish();
        EXPECT_EQ(describe(), before);
    }
}

TEST_F(Loading, MissingMediaAreAskedOnceAndAnswered)
{
    // The autosave would take up a changed project while the loads settle: only the loads' own state is looked at.
    auto* autosave = controller.findChild<QTimer*>(QStringLiteral("autosaveTimer"));
    ASSERT_NE(autosave, nullptr);
    autosave->stop();
    build(in("gone.mp4")); // the video file does not exist; the music does
    ASSERT_TRUE(QFile(in("music.wav")).open(QIODevice::WriteOnly));
    settle();
    save(in("p.zvrj"));

    struct Case
    {
        const char* what;
        QString answer;
        bool abort;
        std::string expectedName;
        QString expectedPath;
    } const cases[] = {
        { "located", in("found/moved.mp4"), false, "moved.mp4", in("found/moved.mp4") },
        { "skipped", "", false, "v1", "" },
        { "aborted", in("found/moved.mp4"), true, "", "" },
    };
    for (const Case& c : cases) {
        client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Prepare);
        client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Ready);
        load(in("p.zvrj"));
        ASSERT_NE(answerer.open, nullptr) << c.what;
        EXPECT_EQ(answerer.missing(), std::vector<std::string> { in("gone.mp4").toStdString() }) << c.what;
        answerer.answer({ { in("gone.mp4"), c.answer } }, c.abort, false);
        if (c.abort)
            answerer.answer({}, true, true); // the window still finishes after an abort
        else
            answerer.answer({}, false, true);
        answerer.answer({}, c.abort, true); // a second finish deletes the engine once
        finish();
        if (c.abort) {
            EXPECT_TRUE(timeline->clips.empty()) << c.what;
            continue;
        }
        int named = 0;
        for (const auto& [clip, timing] : timeline->clips) {
            if (clip->file && clip->file->path && *clip->file->path == in("gone.mp4"))
                FAIL() << c.what << ": the missing path stayed";
            if (timing.track != Timeline::FreeAudioTrack && clip->file) {
                EXPECT_EQ(*clip->file->path, c.expectedPath) << c.what;
                named += clip->name->toStdString() == c.expectedName;
            }
        }
        EXPECT_EQ(named, c.expectedName == "v1" ? 1 : 3) << c.what;
        EXPECT_EQ(timeline->clips.size(), 5u);
        // A file found at a new place changes the project, which the file read does not hold yet.
        const bool located = !c.answer.isEmpty();
        EXPECT_EQ(client.record->isSaved, !located) << c.what;
        EXPECT_EQ(client.record->isAutoSaved, !located) << c.what;
        EXPECT_EQ(*client.record->savePath, in("p.zvrj")) << c.what;
    }

    // Saved, the project keeps the place found, and opens without asking again.
    ASSERT_TRUE(QDir().mkpath(in("found")));
    ASSERT_TRUE(QFile(in("found/moved.mp4")).open(QIODevice::WriteOnly));
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Prepare);
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Ready);
    load(in("p.zvrj"));
    answerer.answer({ { in("gone.mp4"), in("found/moved.mp4") } });
    finish();
    ASSERT_FALSE(client.record->isSaved);
    save(in("p.zvrj"));
    EXPECT_TRUE(client.record->isSaved);
    EXPECT_TRUE(projectEntry(in("p.zvrj")).contains("FOLDER/found/moved.mp4"));
    EXPECT_FALSE(projectEntry(in("p.zvrj")).contains("FOLDER/gone.mp4"));
    load(in("p.zvrj"));
    ASSERT_NE(answerer.open, nullptr);
    EXPECT_TRUE(answerer.missing().empty());
    answerer.answer({});
    finish();
    EXPECT_TRUE(client.record->isSaved);
}

TEST_F(Loading, AutosavesLoadUnderTheirProjectPath)
{
    build(in("video.mp4"));
    settle();
    struct Case
    {
        QString file;
        QString savePath;
        bool isSaved;
    } const cases[] = {
        { in("a.autosave.zvrj"), in("a.zvrj"), false },
        { controller.projectsFolder + "/autosave.zvrj", "", false },
        { in("myautosave.zvrj"), in("myautosave.zvrj"), true },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(State::WriteBundle(c.file, timeline));
        client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Flush);
        load(c.file);
        answerer.answer({});
        finish();
        EXPECT_EQ(client.record->savePath ? QString(*client.record->savePath) : QString(), c.savePath)
            << c.file.toStdString();
        EXPECT_EQ(client.record->isSaved, c.isSaved) << c.file.toStdString();
        EXPECT_TRUE(client.record->isAutoSaved);
        EXPECT_TRUE(QFileInfo(c.file).isFile()) << "a restored autosave stays until the project is saved";
        EXPECT_EQ(timeline->clips.size(), 5u);
    }
    // Saving the restored project drops its autosave.
    save(in("a.zvrj"));
    EXPECT_TRUE(QFileInfo(in("myautosave.zvrj")).isFile()) << "a project named like an autosave is never removed";
}

// The file is read off the GUI thread: the request returns with the record not yet started, and the event loop runs
// until the read's findings come back.
TEST_F(Loading, TheEventLoopRunsWhileABigProjectIsRead)
{
    ASSERT_NO_FATAL_FAILURE(buildMany(4000));
    const std::string original = saveAndEmpty("big.zvrj");
    ASSERT_TRUE(timeline->clips.empty());

    int ticks = 0;
    int ticksAtStart = -1;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();
    answerer.onStart = [&] { ticksAtStart = ticks; };
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Load, in("big.zvrj"));
    ASSERT_NE(answerer.open, nullptr) << "the record is there at once";
    EXPECT_FALSE(answerer.open->isStarted) << "the request returns before the file is read";
    EXPECT_EQ(*answerer.open->path, in("big.zvrj"));
    read();
    ticker.stop();
    EXPECT_GE(ticksAtStart, 3) << "the event loop ran while the file was read";
    EXPECT_EQ(answerer.started, 1);
    EXPECT_FALSE(answerer.seen.isFailed);
    EXPECT_TRUE(answerer.missing().empty());
    EXPECT_TRUE(timeline->clips.empty());
    answerer.answer({});
    finish();
    EXPECT_EQ(describe(), original);
    EXPECT_TRUE(client.record->isSaved);
}

// An answer given while the file is read is kept, and takes effect once the read is back: an abort discards the read
// project, a finish opens it with every missing file skipped.
TEST_F(Loading, AnAnswerGivenWhileTheFileIsReadTakesEffectOnceItIsBack)
{
    ASSERT_NO_FATAL_FAILURE(buildMany(3000));
    const std::string big = saveAndEmpty("big.zvrj");
    struct Case
    {
        const char* what;
        bool abort;
    } const cases[] = { { "aborted", true }, { "finished", false } };
    for (const Case& c : cases) {
        client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Load, in("big.zvrj"));
        ASSERT_NE(answerer.open, nullptr) << c.what;
        ASSERT_FALSE(answerer.open->isStarted) << c.what;
        answerer.answer({}, c.abort, true);
        EXPECT_NE(answerer.open, nullptr) << c.what << ": the record stays until the read is back";
        read();
        finish();
        EXPECT_EQ(answerer.open, nullptr) << c.what << ": the waiting side is released";
        EXPECT_EQ(describe(), c.abort ? "" : big) << c.what;
    }
}

// A load asked for while another one's file is still read takes its place, whichever read ends first: the last asked
// for is the one that opens, and the earlier one ends without touching the project.
TEST_F(Loading, ALaterLoadTakesThePlaceOfOneStillReading)
{
    ASSERT_NO_FATAL_FAILURE(buildMany(3000));
    saveAndEmpty("big.zvrj");
    build(in("video.mp4"));
    ASSERT_TRUE(QFile(in("music.wav")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile(in("video.mp4")).open(QIODevice::WriteOnly));
    const std::string small = saveAndEmpty("small.zvrj");
    ASSERT_TRUE(timeline->clips.empty());

    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Load, in("big.zvrj"));
    const Record* first = answerer.open;
    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->isStarted);
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Load, in("small.zvrj"));
    ASSERT_NE(answerer.open, first);
    EXPECT_TRUE(first->isAborted) << "the earlier load gave way at once";
    EXPECT_EQ(answerer.added, 2);
    QElapsedTimer waited;
    waited.start();
    while (answerer.removed < 2 && waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (answerer.open && answerer.open->isStarted && !answerer.open->isFinished)
            answerer.answer({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    settle();
    EXPECT_EQ(answerer.removed, 2);
    EXPECT_EQ(std::count(answerer.startedAborted.begin(), answerer.startedAborted.end(), true), 1);
    EXPECT_EQ(describe(), small);
    EXPECT_EQ(*client.record->savePath, in("small.zvrj"));
}

// The fixture destroys the controller while the file is read: it waits for the read and deletes all it made
// (AddressSanitizer watches for leaks and freed memory).
TEST_F(Loading, TheControllerDiscardsALoadStillReading)
{
    ASSERT_NO_FATAL_FAILURE(buildMany(3000));
    saveAndEmpty("big.zvrj");
    client.saveLoad(timeline, State::SaveLoad<Timeline::Object>::Load, in("big.zvrj"));
    ASSERT_NE(answerer.open, nullptr);
    EXPECT_FALSE(answerer.open->isStarted);
}

TEST_F(Loading, TheControllerDiscardsALoadStillWaiting)
{
    build(in("video.mp4"));
    settle();
    save(in("p.zvrj"));
    load(in("p.zvrj"));
    ASSERT_NE(answerer.open, nullptr);
    // The fixture destroys the controller while the load waits; AddressSanitizer watches the discard.
}

} // namespace
} // namespace StateTest
