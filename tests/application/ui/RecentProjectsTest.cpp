// The recent-projects list, its menus and the road from an entry to the window that opens projects.
#include "Action/Parse.h"
#include "Application.h"
#include "Filesystem.h"
#include "Project.h"
#include "RecentProjectsActionHandler.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Expected paths pass through here because the list hands its entries back with the platform's
// separators; without it the literals with forward slashes would not match on Windows.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Checks on the way that an action carries its path twice, as text and as data. The check is
// non-fatal, so the texts come back complete even when one action fails it.
QStringList entries(const QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions()) {
        EXPECT_EQ(action->text(), action->data().toString());
        texts << action->text();
    }
    return texts;
}

// The recent list outlives a single test, so the fixture empties it on both sides: a test can
// count on starting from nothing, whatever ran before.
class RecentProjects : public testing::Test
{
protected:
    void SetUp() override { Filesystem::saveRecentProjects({}); }
    void TearDown() override
    {
        Filesystem::saveRecentProjects({});
        // Must follow the clearing: the application's own handler then refreshes from an empty
        // list and takes no entries into the next test.
        Action::update();
    }
};

TEST_F(RecentProjects, TheListKeepsTheFiveLatestMostRecentFirst)
{
    for (const char* path : { "/p/1.zvrj", "/p/2.zvrj", "/p/3.zvrj" })
        Project::addToRecent(path);
    EXPECT_EQ(
        (QStringList { native("/p/3.zvrj"), native("/p/2.zvrj"), native("/p/1.zvrj") }), Filesystem::recentProjects());

    Project::addToRecent("/p/1.zvrj"); // moves to the front, the list does not grow
    EXPECT_EQ(
        (QStringList { native("/p/1.zvrj"), native("/p/3.zvrj"), native("/p/2.zvrj") }), Filesystem::recentProjects());

    Project::addToRecent("/p/4.zvrj");
    Project::addToRecent("/p/5.zvrj");
    Project::addToRecent("/p/6.zvrj"); // the sixth drops the oldest
    // Before the three calls the order was 1, 3, 2. Adding 4, 5 and 6 in front makes six entries,
    // and 2 falls off the end; 1 survives because adding it again had renewed it.
    EXPECT_EQ((QStringList { native("/p/6.zvrj"), native("/p/5.zvrj"), native("/p/4.zvrj"), native("/p/1.zvrj"),
                  native("/p/3.zvrj") }),
        Filesystem::recentProjects());

    Project::addToRecent("/p/3.zvrj/"); // cleans to an entry already listed
    Project::addToRecent("/p/x/../6.zvrj");
    // The path with the trailing slash brings 3 to the front, giving 3, 6, 5, 4, 1. The path
    // through x/.. then does the same for 6. Neither adds an entry.
    EXPECT_EQ((QStringList { native("/p/6.zvrj"), native("/p/3.zvrj"), native("/p/5.zvrj"), native("/p/4.zvrj"),
                  native("/p/1.zvrj") }),
        Filesystem::recentProjects());

    Project::addToRecent("/P/6.ZVRJ"); // case counts
    EXPECT_EQ(native("/P/6.ZVRJ"), Filesystem::recentProjects().value(0));
    EXPECT_EQ(native("/p/6.zvrj"), Filesystem::recentProjects().value(1));
    // The path in capitals counts as a sixth entry, so the last one, 1, is dropped and the size
    // stays at the limit.
    EXPECT_EQ(5, Filesystem::recentProjects().size());
}

TEST_F(RecentProjects, EveryMenuShowsTheSameEntriesAfterAnUpdate)
{
    RecentProjectsActionHandler handler(nullptr);
    EXPECT_EQ(QList<QString> { "recentProjects" }, handler.tags());
    QMenu first;
    QMenu second;
    handler.handle(&first);
    handler.handle(&second);
    EXPECT_TRUE(first.actions().isEmpty()); // no placeholder
    EXPECT_TRUE(first.isEnabled());

    Project::addToRecent("/p/a.zvrj");
    Project::addToRecent("/p/b.zvrj");
    Action::update(); // the application's parser updates its own handler, not this one
    // Changing the list alone does not touch a menu; the entries appear with the handler's own
    // update.
    EXPECT_TRUE(first.actions().isEmpty());
    handler.update();
    EXPECT_EQ((QStringList { native("/p/b.zvrj"), native("/p/a.zvrj") }), entries(first));
    // Compares pointers, not texts: both menus hold the very same actions.
    EXPECT_EQ(first.actions(), second.actions());
    // Kept to compare identity later. The entry for a is at index 1 now and will be again after
    // the next two additions, with new neighbours.
    QAction* const a = first.actions().at(1);

    Project::addToRecent("/p/a.zvrj");
    Project::addToRecent("/p/c.zvrj");
    handler.update();
    EXPECT_EQ((QStringList { native("/p/c.zvrj"), native("/p/a.zvrj"), native("/p/b.zvrj") }), entries(first));
    EXPECT_EQ(first.actions(), second.actions());
    EXPECT_EQ(a, first.actions().at(1)); // an entry that stays keeps its action

    // Replaces the whole list at once, so the update has to remove a and c and not just add
    // entries.
    Filesystem::saveRecentProjects({ "/p/b.zvrj" });
    handler.update();
    EXPECT_EQ(QStringList { native("/p/b.zvrj") }, entries(first));
    EXPECT_EQ(QStringList { native("/p/b.zvrj") }, entries(second));

    // A menu handed over later is filled at once.
    QMenu third;
    // An action from elsewhere shows that handing a menu over replaces its content instead of
    // appending to it.
    third.addAction("stale");
    handler.handle(&third);
    EXPECT_EQ(QStringList { native("/p/b.zvrj") }, entries(third));
}

TEST_F(RecentProjects, MenusOutliveOrPredeceaseTheHandlerSafely)
{
    Project::addToRecent("/p/a.zvrj");
    // Held by pointer so that the test sets the order of destruction: one menu goes before the
    // handler, the other stays after it.
    auto handler = std::make_unique<RecentProjectsActionHandler>(nullptr);
    auto gone = std::make_unique<QMenu>();
    QMenu kept;
    handler->handle(gone.get());
    handler->handle(&kept);
    gone.reset();
    Project::addToRecent("/p/b.zvrj");
    handler->update(); // never reaches the destroyed menu
    EXPECT_EQ(2, kept.actions().size());
    handler.reset();
    // The entries vanish together with the handler, so a menu that lives longer is left empty.
    EXPECT_TRUE(kept.actions().isEmpty());
}

// Receives the paths and keeps them in the order of opening. As a Q_OBJECT class declared in a
// source file it needs the moc include at the end of the file.
class Loader : public QObject
{
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void openProject(QString path) { opened << path; }
};

TEST_F(RecentProjects, AnEntryAsksTheApplicationToOpenItsProject)
{
    Project::addToRecent("/p/a.zvrj");
    Project::addToRecent("/p/b.zvrj");
    Loader loader;
    Project::registerProjectLoader<Application>(&loader, &Loader::openProject);

    // A menu of a form, carrying the tag, reaches the application's own handler through its parser.
    QMenu menu;
    // The property name is the tag the handler reports from tags(); that is how the parser matches
    // this menu to it.
    menu.setProperty("recentProjects", QStringLiteral("menu"));
    Action::update(); // as the main window does after changing the list
    Action::parse(&menu);
    ASSERT_EQ((QStringList { native("/p/b.zvrj"), native("/p/a.zvrj") }), entries(menu));
    // Index 1 is the older project a, so opening it cannot be confused with simply taking the
    // latest.
    menu.actions().at(1)->trigger();
    EXPECT_EQ(QStringList { native("/p/a.zvrj") }, loader.opened);

    Project::addToRecent("/p/c.zvrj");
    Action::update();
    // The menu is not parsed again: once handed over, it follows later updates.
    EXPECT_EQ(3, menu.actions().size());
    menu.actions().at(0)->trigger();
    EXPECT_EQ((QStringList { native("/p/a.zvrj"), native("/p/c.zvrj") }), loader.opened);

    // A separate handler shows the signal itself, apart from the route through the application.
    RecentProjectsActionHandler own(nullptr);
    QSignalSpy selected(&own, &RecentProjectsActionHandler::projectSelected);
    QMenu ownMenu;
    own.handle(&ownMenu);
    // The list is now c, b, a, so index 2 is a.
    ownMenu.actions().at(2)->trigger();
    ASSERT_EQ(1, selected.size());
    EXPECT_EQ(native("/p/a.zvrj"), selected.at(0).at(0).toString());
}

} // namespace

#include "RecentProjectsTest.moc"
