// The title editor over the player of the real program, driven by the mouse: a title dropped from the title
// collection, opened by a double click, and its text item resized and turned by its handles on the picture, found on
// the screen where the program draws them. The drags are quick, as a hand's are: the pointer is on its way before the
// program takes the press.
#include "Layout.h"
#include "Media.h"
#include "Steps.h"

#include "Timeline/TrackType.h"

#include <QFile>
#include <QImage>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace EndToEnd {
namespace {

// A handle on the picture: the top left corner of its square on the screen.
struct Handle
{
    int x = 0;
    int y = 0;
    QPoint centre() const { return QPoint(x + kSide / 2, y + kSide / 2); }
    static constexpr int kSide = 20;
};

// The handles shown over the player: squares of 19 to 23 pixels whose four sides are drawn with the pens of the frames
// and handles (light or selected dashes over a dark line), with the picture showing through inside.
std::vector<Handle> handlesOn(const QImage& screen)
{
    const int left = Layout::titleScene[0], top = Layout::titleScene[1];
    const int width = Layout::titleScene[2] - left, height = Layout::titleScene[3] - top;
    std::vector<std::vector<int>> rows(size_t(height), std::vector<int>(size_t(width) + 1));
    std::vector<std::vector<int>> columns(size_t(width), std::vector<int>(size_t(height) + 1));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb p = screen.pixel(left + x, top + y);
            const auto near = [p](QRgb c) {
                return std::abs(qRed(p) - qRed(c)) + std::abs(qGreen(p) - qGreen(c)) + std::abs(qBlue(p) - qBlue(c))
                    < 40;
            };
            const int dark = near(0xf3f4f6) || near(0xdcdde0) || near(0x1d2025) || near(0x5b8fd8);
            rows[size_t(y)][size_t(x) + 1] = rows[size_t(y)][size_t(x)] + dark;
            columns[size_t(x)][size_t(y) + 1] = columns[size_t(x)][size_t(y)] + dark;
        }
    const auto row = [&](int y, int x0, int x1) { return rows[size_t(y)][size_t(x1)] - rows[size_t(y)][size_t(x0)]; };
    const auto column
        = [&](int x, int y0, int y1) { return columns[size_t(x)][size_t(y1)] - columns[size_t(x)][size_t(y0)]; };
    std::vector<Handle> found;
    for (int y = 0; y + 24 < height; ++y)
        for (int x = 0; x + 24 < width; ++x)
            for (int side = 19; side <= 23; ++side) {
                // The stroke is two pixels wide: the better of each side's two lines counts.
                const int need = side * 3 / 4;
                const int topSide = std::max(row(y, x, x + side), row(y + 1, x, x + side));
                const int bottomSide = std::max(row(y + side, x, x + side), row(y + side - 1, x, x + side));
                const int leftSide = std::max(column(x, y, y + side), column(x + 1, y, y + side));
                const int rightSide = std::max(column(x + side, y, y + side), column(x + side - 1, y, y + side));
                // Inside a handle the picture shows through: no stroke across its middle.
                const int across = row(y + side / 2, x + 4, x + side - 4);
                if (topSide >= need && bottomSide >= need && leftSide >= need && rightSide >= need && across <= 2) {
                    const bool known = std::any_of(found.begin(), found.end(), [&](const Handle& h) {
                        return std::abs(h.x - (left + x)) <= 4 && std::abs(h.y - (top + y)) <= 4;
                    });
                    if (!known)
                        found.push_back({ left + x, top + y });
                    break;
                }
            }
    return found;
}

// The handles of a text item: its left and right handles, level with each other, and its turning handle above the
// middle between them. The one of the narrowest text when several are shown; false when no such three are found.
bool textHandles(const std::vector<Handle>& handles, Handle& left, Handle& right, Handle& turn)
{
    bool found = false;
    for (const Handle& l : handles)
        for (const Handle& r : handles) {
            if (r.x - l.x < 3 * Handle::kSide || std::abs(r.y - l.y) > 2 || (found && r.x - l.x >= right.x - left.x))
                continue;
            for (const Handle& t : handles)
                if (std::abs(t.x - (l.x + r.x) / 2) <= 3 && t.y < l.y - Handle::kSide / 2) {
                    left = l;
                    right = r;
                    turn = t;
                    found = true;
                }
        }
    return found;
}

// Starts the program, imports a movie and drops the first title of the title collection at its start, then opens the
// title's editor over the player by a double click on it. The main window, or empty where a step failed.
QString openTitleEditor(Session& session, const QString& autosave, ProjectRecord& project)
{
    const QString movieFile = session.path("work/one.mp4");
    EXPECT_TRUE(QFile::copy(movie("e2e-testsrc.mp4", "testsrc", 2), movieFile));
    session.start();
    const QString window = session.waitForWindow(kMainWindow + "New Project");
    EXPECT_FALSE(window.isEmpty()) << session.log().toStdString();
    if (window.isEmpty() || !addFiles(session, window, { movieFile }))
        return QString();
    project
        = waitForProject(autosave, [&](const ProjectRecord& p) { return p.count(Timeline::VideoTrack, movieFile); });
    session.click(Layout::titlesPage[0], Layout::titlesPage[1]);
    session.drag(Layout::firstItem[0], Layout::firstItem[1], Layout::x(0.5), Layout::videoTrack);
    project = waitForProject(autosave, [](const ProjectRecord& p) { return p.firstTitle() != nullptr; });
    const ClipRecord* title = project.firstTitle();
    EXPECT_TRUE(title) << project;
    if (!title)
        return QString();
    session.doubleClick(Layout::x(title->start / 1000.0 + 0.5), Layout::titleTrack);
    return window;
}

// The angle by which a transform turns, in degrees, clockwise on the screen.
double angleOf(const QTransform& t)
{
    return std::atan2(t.m12(), t.m11()) * 180 / M_PI;
}

// A title's editor open over the player, with the handles of the title's first item (its narrow heading, a text)
// found on the screen.
class TitleEditor : public ::testing::Test
{
protected:
    // False, with the failure reported, where a step failed.
    bool openOnHeading()
    {
        window = openTitleEditor(session, autosave, project);
        if (window.isEmpty()) {
            ADD_FAILURE() << "the title editor did not open";
            return false;
        }
        before = project.firstTitle()->titleItems.at(0);
        if (!waitFor([&] { return textHandles(handlesOn(session.grab()), left, right, turn); })) {
            ADD_FAILURE() << "no handles around the heading; " << session.log().toStdString();
            return false;
        }
        return true;
    }

    Session session;
    const QString autosave = session.projectsFolder() + "/autosave.zvrj";
    ProjectRecord project;
    QString window;
    TitleItemRecord before; // the heading when the editor opened
    Handle left, right, turn;
};

TEST_F(TitleEditor, ATextTitleIsResizedAndTurnedByItsHandles)
{
    ASSERT_TRUE(openOnHeading());
    ASSERT_EQ(before.type, 1);
    ASSERT_GT(before.textWidth, 0);
    session.screenshot("e2e-title-handles-open");
    // The right handle stands right of the text's right edge, the left one a handle and a pen's width left of its
    // left edge: what lies between is the text's width on the screen.
    const double screenPerTitle = (right.x - left.x - 22) / (before.textWidth * before.transform.m11());
    ASSERT_GT(screenPerTitle, 0.1) << right.x << " " << left.x;

    // Resize: the right handle dragged 60 pixels to the right widens the text by as much; its left edge stays, and
    // the handles follow the new outline.
    session.quickDrag(right.centre().x(), right.centre().y(), right.centre().x() + 60, right.centre().y());
    Handle left2, right2, turn2;
    ASSERT_TRUE(waitFor(
        [&] { return textHandles(handlesOn(session.grab()), left2, right2, turn2) && right2.x - right.x > 30; }, 10000))
        << right2.x << " " << right.x;
    session.screenshot("e2e-title-handles-resized");
    EXPECT_NEAR(left2.x, left.x, 2);
    EXPECT_NEAR(left2.y, left.y, 2);
    EXPECT_NEAR(right2.x, right.x + 60, 3);
    EXPECT_NEAR(right2.y, right.y, 2);
    EXPECT_NEAR(turn2.x, (left2.x + right2.x) / 2, 3);

    // Rotate: the handle above the text dragged round to the right of the text's centre turns it by 90 degrees.
    const QPoint pivot((left2.x + right2.x + Handle::kSide) / 2, left2.centre().y());
    session.quickDrag(turn2.centre().x(), turn2.centre().y(), pivot.x() + 120, pivot.y());
    QThread::msleep(1000);
    session.screenshot("e2e-title-handles-rotated");

    // Apply: the project holds the wider, turned text in the same place.
    session.click(Layout::applyTitle[0], Layout::applyTitle[1]);
    project = waitForProject(
        autosave,
        [&](const ProjectRecord& p) {
            const ClipRecord* title = p.firstTitle();
            return title && !title->titleItems.empty() && std::abs(angleOf(title->titleItems[0].transform)) > 1;
        },
        30000);
    ASSERT_TRUE(project.firstTitle()) << project;
    const TitleItemRecord after = project.firstTitle()->titleItems.at(0);
    EXPECT_NEAR(after.textWidth, before.textWidth + 60 / screenPerTitle / before.transform.m11(),
        6 / screenPerTitle / before.transform.m11());
    EXPECT_NEAR(angleOf(after.transform), 90, 5);
    // Turned about its centre: the middle of its top edge before is now the middle of its right edge.
    const double height = 2 * (left2.centre().y() - turn2.centre().y() - Handle::kSide / 2) / screenPerTitle;
    const QPointF topMiddle = before.transform.map(QPointF(after.textWidth / 2, 0));
    const QPointF centre = topMiddle + QPointF(0, height / 2);
    const QPointF turned = after.transform.map(QPointF(after.textWidth / 2, 0));
    EXPECT_NEAR(turned.x(), centre.x() + height / 2, 8 / screenPerTitle);
    EXPECT_NEAR(turned.y(), centre.y(), 8 / screenPerTitle);
}

TEST_F(TitleEditor, UndoAfterATextEditStepsBackOneEditAndKeepsTheEditorOpen)
{
    ASSERT_TRUE(openOnHeading());

    // Two edits: the heading's text typed over in place, then the heading widened by its right handle.
    session.doubleClick((left.x + right.x + Handle::kSide) / 2, left.centre().y());
    session.keys(QString(), { "ctrl+a" });
    session.type(QString(), "Hello");
    // The new text may wrap to more lines: the side handles stay level with its middle.
    QThread::msleep(1000);
    ASSERT_TRUE(waitFor([&] { return textHandles(handlesOn(session.grab()), left, right, turn); }, 10000));
    session.quickDrag(right.centre().x(), right.centre().y(), right.centre().x() + 60, right.centre().y());
    Handle left2, right2, turn2;
    ASSERT_TRUE(
        waitFor([&] { return textHandles(handlesOn(session.grab()), left2, right2, turn2) && right2.x - right.x > 30; },
            10000));

    // Undo takes back the widening alone: the editor stays open with the heading's handles where they were.
    session.click(Layout::undoTitle[0], Layout::undoTitle[1]);
    Handle left3, right3, turn3;
    EXPECT_TRUE(waitFor(
        [&] { return textHandles(handlesOn(session.grab()), left3, right3, turn3) && right3.x - right.x < 3; }, 10000))
        << right3.x << " " << right.x;
    session.screenshot("e2e-title-undo");
    EXPECT_NEAR(left3.x, left.x, 2);
    EXPECT_NEAR(left3.y, left.y, 2);

    // Applied, the project holds the typed text at the heading's first width.
    session.click(Layout::applyTitle[0], Layout::applyTitle[1]);
    project = waitForProject(autosave, [&](const ProjectRecord& p) {
        const ClipRecord* title = p.firstTitle();
        return title && title->titleText.contains("Hello");
    });
    ASSERT_TRUE(project.firstTitle()) << project;
    EXPECT_TRUE(project.firstTitle()->titleText.contains("Hello")) << project;
    EXPECT_NEAR(project.firstTitle()->titleItems.at(0).textWidth, before.textWidth, 1);
}

} // namespace
} // namespace EndToEnd
