// The collection scene over the real collection controller: tiles made from registrations, the grid arithmetic, the
// two filters, the tile text, clicks that pick the preview target, and drags that carry the archived item.
#include "CollectionStage.h"

#include "Model/DragData.h"
#include "logic/Transition/Kinds.h"

#include <QDir>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace CollectionTest;
using Title = Overlay::Preset;
using Titles = std::vector<const Title*>;

// Taken from a real tile, so the expectations hold for whatever height a cell has. The scene needs
// at least one tile.
int cellHeight(const TitleStage& stage)
{
    return int(stage.scene->tiles().front()->boundingRect().height());
}

// Recomputes the layout from cells 100 wide with gaps of 10 across and 8 down, and compares it
// with where the scene puts each tile.
TEST(CollectionScene, TheGridFillsTheUsableWidthInSortedOrder)
{
    struct Case
    {
        const char* name;
        int usableWidth; // the view's width less the scroll bar and both borders
        int tiles;
        int columns;
    };
    // The column count is the largest n for which n * 100 + (n - 1) * 10 fits, and at least 1. In
    // 465 four columns need 430 and five would need 540; 210 fits two exactly; 60 still gets one
    // column.
    const std::vector<Case> cases {
        { "narrower than one cell", 60, 3, 1 },
        { "the 4-column case", 465, 7, 4 },
        { "seven tiles in three columns", 365, 7, 3 },
        { "exactly one cell", 100, 2, 1 },
        { "two cells and a gap", 210, 5, 2 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TitleStage stage;
        // A fixed width that is always present takes the platform style and the height of the
        // content out of the arithmetic.
        stage.view.setStyleSheet("QScrollBar:vertical { width: 15px; }");
        stage.view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        stage.catalogue.categories({ "category_all" });
        Titles added;
        for (int i = test.tiles - 1; i >= 0; --i) // registered in reverse; shown by name
            added.push_back(stage.add("title " + std::to_string(i)));
        stage.scene->applyCategoriesFilter({ "category_all" });
        // Adds back what the view takes away: for a usable width of 465 the view is 465 + 15 + 20
        // = 500 wide.
        stage.view.resize(test.usableWidth + 15 + 2 * 10, 100);
        // Every column count below rests on this width, so the case stops here if the style did
        // not apply.
        ASSERT_EQ(stage.view.verticalScrollBar()->width(), 15);

        const int height = cellHeight(stage);
        EXPECT_EQ(int(stage.scene->tiles().front()->boundingRect().width()), 100);
        const Titles shown = stage.visibleInGridOrder();
        ASSERT_EQ(shown.size(), size_t(test.tiles));
        for (int k = 0; k < test.tiles; ++k) {
            SCOPED_TRACE(k);
            // The numbers stay below 10, so sorting by text and sorting by number agree.
            EXPECT_EQ(shown[k]->tag, "title " + std::to_string(k));
            // With four columns tile 5 is in column 1 of row 1, at x = 10 + 110 = 120 and y =
            // height + 8.
            EXPECT_EQ(stage.tile(shown[k])->pos(),
                QPointF(10 + (k % test.columns) * (100 + 10), (k / test.columns) * (height + 8)));
        }
        // Division rounded up: seven tiles in four columns give (7 + 3) / 4 = 2 rows.
        const int rows = (test.tiles + test.columns - 1) / test.columns;
        // The gap lies between rows, so the one after the last row is taken off.
        const int content = rows * (height + 8) - 8;
        // A view narrower than a cell is treated as one cell wide.
        const int usable = std::max(100, test.usableWidth);
        // The rectangle is 20 smaller than the area both ways: 445 wide for 465, and never less
        // than 80 high.
        EXPECT_EQ(stage.scene->sceneRect(), QRectF(10, 0, usable - 20, std::max(100, content) - 20));
    }
}

TEST(CollectionScene, TheNameFilterIgnoresCaseAndTheRestCloseUp)
{
    TitleStage stage;
    stage.catalogue.categories({ "category_all" });
    // The names hold the word at the end and at the start, in three spellings, so a match must
    // ignore both case and position.
    const Title* blue = stage.add("Blue Wipe");
    const Title* fade = stage.add("Fade");
    const Title* red = stage.add("Red wipe");
    const Title* out = stage.add("WIPE out");
    const Title* zoom = stage.add("Zoom");
    stage.scene->applyCategoriesFilter({ "category_all" });
    ASSERT_EQ(stage.visibleInGridOrder(), Titles({ blue, fade, red, out, zoom }));

    stage.scene->applyNameFilter("wIpE");
    EXPECT_EQ(stage.visibleInGridOrder(), Titles({ blue, red, out }));
    EXPECT_EQ(stage.tile(red)->pos().x(), 120); // the second cell: Fade's place is taken
    EXPECT_FALSE(stage.tile(fade)->isVisible());

    // An empty filter matches every name and restores the full grid.
    stage.scene->applyNameFilter("");
    EXPECT_EQ(stage.visibleInGridOrder(), Titles({ blue, fade, red, out, zoom }));
}

// An item is shown if it has at least one of the chosen keys. The item c has both categories and
// must still appear once.
TEST(CollectionScene, CategoriesSelectTheUnionOfTheirItemsAndNoneHidesAll)
{
    TitleStage stage;
    stage.catalogue.categories({ "category_all", "category_basic", "category_artistic", "category_empty" });
    const Title* a = stage.add("a", { "category_all", "category_basic" });
    const Title* b = stage.add("b", { "category_all", "category_artistic" });
    const Title* c = stage.add("c", { "category_all", "category_basic", "category_artistic" });
    // The categories come back in the order they were registered, including the one without items.
    EXPECT_EQ(stage.scene->categories(),
        std::deque<std::string>({ "category_all", "category_basic", "category_artistic", "category_empty" }));

    struct Case
    {
        std::deque<std::string> keys;
        Titles shown;
    };
    // An unknown key acts like an empty category. An empty list shows nothing, so showing
    // everything takes category_all, which works because each item here carries that key.
    const std::vector<Case> cases {
        { { "category_basic" }, { a, c } },
        { { "category_artistic" }, { b, c } },
        { { "category_basic", "category_artistic" }, { a, b, c } },
        { { "category_empty" }, {} },
        { { "no_such_category" }, {} },
        { {}, {} },
        { { "category_all" }, { a, b, c } },
    };
    for (const Case& test : cases) {
        // The front of an empty deque must not be read, so the case without keys gets a label of
        // its own.
        SCOPED_TRACE(test.keys.empty() ? std::string("no category") : test.keys.front());
        // The stage is shared by the cases: each call replaces the previous choice instead of
        // adding to it.
        stage.scene->applyCategoriesFilter(test.keys);
        EXPECT_EQ(stage.visibleInGridOrder(), test.shown);
    }
}

TEST(CollectionScene, ALongNameEndsInALineElidedAtItsStart)
{
    const QFont font = QApplication::font();
    const QString ellipsis(QChar(0x2026));
    const QString longName = "Alpha Bravo Charlie Delta Echo Foxtrot Golf Hotel India Juliett";
    struct Case
    {
        const char* name;
        QString text;
        int lines;
    };
    const std::vector<Case> cases {
        { "a short name", "Fade", 2 },
        { "a long name over two lines", longName, 2 },
        { "a long name over three lines", longName, 3 },
        { "a long name on one line", longName, 1 },
    };
    // Carries the head's length from one case to the next, so the two-line case has to stand
    // before the three-line one. The start value lets the first head pass.
    int lastHead = -1;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString fitted = EditorCollection::fitTileName(test.text, font, 100, test.lines);
        // A name that fits the width comes back unchanged, and the checks on the split do not
        // apply to it.
        if (QFontMetrics(font).horizontalAdvance(test.text) <= 100) {
            EXPECT_EQ(fitted, test.text);
            continue;
        }
        // The head holds the lines before the last, as the text box wraps them; the last line takes the rest.
        const QStringList parts = fitted.split('\n');
        // The text holds at most one line break, between head and tail. With three lines allowed
        // the head still has no break of its own and is wrapped when drawn, so there are two parts
        // again.
        ASSERT_EQ(parts.size(), test.lines == 1 ? 1 : 2) << fitted.toStdString();
        const QString head = parts.size() == 2 ? parts.front() : QString();
        const QString tail = parts.back();
        EXPECT_TRUE(test.text.startsWith(head));
        // The tail is shortened at its front: it opens with the ellipsis and keeps the end of the
        // name.
        EXPECT_TRUE(tail.startsWith(ellipsis)) << fitted.toStdString();
        EXPECT_TRUE(tail.endsWith("Juliett")) << fitted.toStdString();
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(tail), 100);
        if (test.lines > 1) {
            // Wraps the head again at the same width. It must fill exactly the lines before the
            // last: one of two, or two of three. One line more would push the tail out of the box.
            QTextLayout layout(head, font);
            layout.beginLayout();
            int made = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine(), ++made)
                line.setLineWidth(100);
            layout.endLayout();
            EXPECT_EQ(made, test.lines - 1);
            EXPECT_GT(head.size(), lastHead); // one more line holds more of the name
            lastHead = head.size();
        }
    }
}

TEST(CollectionScene, ATileWithoutThumbnailDrawsTheOutlineOfItsPreviewArea)
{
    TitleStage stage;
    stage.catalogue.categories({ "category_all" });
    Types::Image thumbnail(100, 60);
    thumbnail.fill(Qt::red);
    const Title* plain = stage.add("plain");
    const Title* pictured = stage.add("pictured", { "category_all" }, &thumbnail);
    ASSERT_FALSE(stage.tile(plain)->hasPreview());
    ASSERT_TRUE(stage.tile(pictured)->hasPreview());

    auto render = [&](const Title* title) {
        // Larger than the preview area of 100 by 60, because an outline around a width of 100 has
        // its right edge at x = 100.
        QImage image(110, 70, QImage::Format_ARGB32);
        // A white ground makes every pixel the tile leaves alone recognisable.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        QStyleOptionGraphicsItem option;
        // Painted directly, without scene or view, so the pixels are in the tile's own
        // coordinates.
        stage.tile(title)->paint(&painter, &option, nullptr);
        return image;
    };
    const QImage outline = render(plain);
    QDir().mkpath(QStringLiteral(SPLICERLY_ARTEFACTS_DIR));
    // Kept for looking at. The checks read the image in memory, so a failed save fails no test.
    outline.save(QStringLiteral(SPLICERLY_ARTEFACTS_DIR "/collection-tile-outline.png"));
    // One point each on the top, left and right edges, then one in the middle.
    EXPECT_EQ(QColor(outline.pixel(50, 0)), QColor(Qt::black));
    EXPECT_EQ(QColor(outline.pixel(0, 30)), QColor(Qt::black));
    EXPECT_EQ(QColor(outline.pixel(100, 30)), QColor(Qt::black));
    EXPECT_EQ(QColor(outline.pixel(50, 30)), QColor(Qt::white)); // only the outline
    const QImage picture = render(pictured);
    EXPECT_EQ(QColor(picture.pixel(50, 30)), QColor(Qt::red));
    EXPECT_EQ(QColor(picture.pixel(50, 0)), QColor(Qt::red)); // no frame on a plain tile
}

TEST(CollectionScene, APlainClickPicksThePreviewTargetAndModifiersDoNot)
{
    TitleStage stage;
    PreviewOwner<Title> preview;
    stage.catalogue.categories({ "category_all" });
    const Title* a = stage.add("a");
    const Title* b = stage.add("b");
    const Title* c = stage.add("c");
    stage.scene->applyCategoriesFilter({ "category_all" });

    // Without a preview record a click only selects.
    stage.click(stage.on(a));
    EXPECT_TRUE(stage.tile(a)->isSelected());
    EXPECT_TRUE(preview.targets.empty());

    // Connects the record to the scene. It is taken off again at the end of the test, while scene
    // and record both exist.
    stage.scene->previewObserve(&preview.record);
    stage.click(stage.on(b));
    // The click on a came before the record was connected and is not made up for, so b is the
    // first target.
    EXPECT_EQ(preview.targets, Titles({ b }));
    EXPECT_EQ(stage.scene->selectedItems(), QList<QGraphicsItem*>({ stage.tile(b) }));
    EXPECT_EQ(stage.scene->selection().selected, std::set<const Title*>({ b }));

    for (const Qt::KeyboardModifier key : { Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier }) {
        SCOPED_TRACE(key);
        stage.click(stage.on(c), key);
        // Two checks: the target is still b, and no further entry shows that it was changed in
        // between.
        EXPECT_EQ(preview.record.target, b);
        EXPECT_EQ(preview.targets, Titles({ b }));
    }

    // A right-button press changes no selection.
    stage.click(stage.on(b));
    // The plain click on b just before restores a known selection, since the clicks with modifiers
    // may have altered it.
    stage.press(stage.on(a), Qt::RightButton);
    stage.release(stage.on(a), Qt::RightButton);
    EXPECT_EQ(stage.scene->selectedItems(), QList<QGraphicsItem*>({ stage.tile(b) }));
    EXPECT_EQ(preview.record.target, b);
    stage.scene->previewForget(&preview.record);
}

// An archive's text without its object numbers, which every writing counts anew.
std::string withoutObjectNumbers(const QByteArray& archive)
{
    QString text = QString::fromUtf8(archive);
    // Two places hold the numbers, the object's own id and the references that repeat it. Both are
    // blanked, or equal objects would still give different texts.
    text.replace(QRegularExpression(R"(objectId="\d+")"), QStringLiteral("objectId=\"\""));
    text.replace(
        QRegularExpression(R"(type="ObjectRef" value="\d+")"), QStringLiteral("type=\"ObjectRef\" value=\"\""));
    return text.toStdString();
}

// Runs one drag from press to release on any stage. The item must already be registered under
// category_all, or it would have no visible tile to press.
template <class Stage, class T> void dragCarriesTheArchivedItem(const T* item, Stage& stage, const QString& type)
{
    PreviewOwner<T> preview;
    stage.scene->previewObserve(&preview.record);
    stage.scene->applyCategoriesFilter({ "category_all" });
    // A copy, not a reference, so a change to the collection during the drag would show.
    const auto before = stage.scene->collection()->items;
    const QPointF placed = stage.tile(item)->pos();
    const QPoint start = stage.on(item);
    const QPoint empty = stage.at(QPointF(460, 380)); // below and beside every tile
    DragCatcher catcher(&stage.view);

    stage.press(start);
    // The move is 4 + 5 = 9 in Manhattan length, below Qt's default start-drag distance of 10.
    stage.move(start + QPoint(4, 5)); // not beyond the start-drag distance
    EXPECT_TRUE(catcher.drags.empty());
    stage.move(empty); // off the tile: the drag still carries the pressed one
    stage.release(empty);
    // Without a running event loop deferred deletions stay queued. Sending them here lets the
    // later check find no QDrag left under the view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(catcher.drags.size(), 1u);
    const DragCatcher::Drag& drag = *catcher.drags.front();
    EXPECT_EQ(drag.data.formats(), QStringList({ type }));
    EXPECT_EQ(drag.actions, Qt::CopyAction);
    // The title test adds its item without a thumbnail, and the drag has a picture all the same.
    EXPECT_TRUE(drag.hasPicture);
    // Reads the data back as a drop target would. The pointer is checked before the fields are
    // compared.
    const std::unique_ptr<T> copy = DragData::read<T>(drag.data);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->tag, item->tag);
    EXPECT_EQ(copy->description, item->description);
    // Every field of the item travels, and reads back as it was written.
    const std::string carried = withoutObjectNumbers(drag.data.data(type));
    EXPECT_EQ(withoutObjectNumbers(DragData::write(*item)), carried);
    // The copy is written once more: a field lost in reading would be missing from this text even
    // if the first archive was complete.
    EXPECT_EQ(withoutObjectNumbers(DragData::write(*copy)), carried);
    // The stage's type depends on the template parameter, so the keyword is needed for the
    // compiler to parse the call as a template.
    EXPECT_EQ(stage.view.template findChild<QDrag*>(), nullptr);

    // Nothing took the drop: the collection, the grid and the preview are as they were.
    EXPECT_EQ(stage.scene->collection()->items, before);
    EXPECT_EQ(stage.tile(item)->pos(), placed);
    // A press that turns into a drag is not a click and picks no preview target.
    EXPECT_TRUE(preview.targets.empty());
    stage.scene->previewForget(&preview.record);
}

TEST(CollectionScene, ADragCarriesTheArchiveOfOneTitleAndANobodyTakesChangesNothing)
{
    TitleStage stage;
    stage.catalogue.categories({ "category_all" });
    // A second tile in the scene, so that dragging the wrong item would be noticed.
    stage.add("first");
    const Title* second = stage.add("second");
    dragCarriesTheArchivedItem(second, stage, "x-application/OverlayPreset-serialized");
}

TEST(CollectionScene, ADragCarriesATransitionAsItsOwnKind)
{
    TransitionStage stage;
    stage.catalogue.categories({ "category_all" });
    Transition::Crossfade crossfade;
    crossfade.tag = "transition_crossfade";
    crossfade.description = "transition_crossfade_desc";
    stage.catalogue.item(&crossfade, nullptr, { "category_all" });
    // The arguments are spelled out because T would otherwise be deduced as Crossfade, while the
    // stage deals in the base type.
    dragCarriesTheArchivedItem<TransitionStage, Transition::Object>(
        &crossfade, stage, "x-application/TransitionObject-serialized");
    QMimeData data;
    data.setData(Transition::Object::mimeType, DragData::write(crossfade));
    // Reading through the base type must still create the derived class. The temporary pointer
    // lives until the end of the expression, long enough for the cast.
    EXPECT_NE(dynamic_cast<Transition::Crossfade*>(DragData::read<Transition::Object>(data).get()), nullptr);
}

TEST(CollectionScene, ItemsThatLeaveTheCollectionLoseTheirTiles)
{
    TitleStage stage;
    stage.catalogue.categories({ "category_all" });
    const Title* a = stage.add("a");
    const Title* b = stage.add("b");
    const Title* c = stage.add("c");
    stage.scene->applyCategoriesFilter({ "category_all" });
    ASSERT_EQ(stage.scene->tiles().size(), 3);

    // A second view of the same container, standing in for another part of the program that edits
    // the collection.
    EditorCollection::View<Title> editor;
    const auto* stock = stage.controller.stockContainer();
    editor.collectionObserve(stock);
    {
        // The block ends the change before the checks below look at the scene.
        auto chain = editor.collectionChange(stock);
        // Leaves out b and names c before a. The tiles keep their sorted order regardless, so c
        // lands in the second cell at 120.
        chain.value->items = { c, a };
    }
    EXPECT_EQ(stage.tile(b), nullptr);
    EXPECT_EQ(stage.scene->tiles().size(), 2);
    EXPECT_EQ(stage.tile(c)->pos().x(), 120); // b's cell is closed up
    editor.collectionForget(stock);
}

// The controller keeps one stock container per item type, and its life is tied to the scene that
// received it.
TEST(CollectionScene, EachSceneHandsOverOneStockContainerAndTakesItBackWhenItGoes)
{
    TitleStage stage;
    const auto* stock = stage.controller.stockContainer();
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stage.scene->collection(), stock);
    EXPECT_TRUE(stage.scene->tiles().isEmpty());
    EXPECT_TRUE(stage.scene->categories().empty());

    // A second scene of the type is refused: it knows no collection and shows nothing.
    CollectionView other;
    applyStyle(other);
    auto* second = new TitleScene(&other, &other);
    EXPECT_EQ(second->collection(), nullptr);
    stage.catalogue.categories({ "category_all" });
    // Registered while both scenes exist: the tile appears in the first one and not in the refused
    // one.
    stage.add("a");
    EXPECT_TRUE(second->tiles().isEmpty());
    EXPECT_EQ(stage.scene->tiles().size(), 1);
    // The refused scene was given no container, so its end must not take away the first scene's.
    delete second;
    EXPECT_EQ(stage.controller.stockContainer(), stock);

    delete stage.scene;
    // The stage still holds the pointer, which would otherwise refer to the deleted scene.
    stage.scene = nullptr;
    EXPECT_EQ(stage.controller.stockContainer(), nullptr);
    EXPECT_TRUE(stage.controller.containers().isEmpty());
}

} // namespace
