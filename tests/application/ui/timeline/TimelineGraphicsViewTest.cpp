/*
 * Checks how TimelineGraphicsView takes its look from style sheets and how it answers wheel, key
 * and mouse input. The style tests follow one path: a sheet is set on the view, polishing writes
 * it into Qt properties, and the getters then return what the sheet said. The input tests build an
 * event by hand and send it synchronously, so scroll bars, signal spies and recorded keys can be
 * read right after the call. The picture test puts a translator in front of the view and tells by
 * colour which language folder was loaded. QWidget code needs a running QApplication before any of
 * these tests start.
 */
#include "TimelineGraphicsView.h"
#include "TimelineScene.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// One expected row of the meta-object. Both members point at string literals, which live for the
// whole run, so copying a row is harmless.
struct PropertyName
{
    const char* name;
    const char* type;
};

// The style sheet addresses the properties by name and type, in the class's property order.
const std::vector<PropertyName> styleProperties = {
    { "sceneBackground", "QColor" },
    { "invitationPixmapTpl", "QString" },
    { "vDelimiterLineColor", "QColor" },
    { "audioHeaderPixmap", "QPixmap" },
    { "linkedAudioHeaderPixmap", "QPixmap" },
    { "videoHeaderPixmap", "QPixmap" },
    { "titleHeaderPixmap", "QPixmap" },
    { "hDelimiterColor", "QColor" },
    { "hDelimiterBorderColor", "QColor" },
    { "videoClipNormalBg", "QColor" },
    { "videoClipHoverBg", "QColor" },
    { "videoClipPressedBg", "QColor" },
    { "videoClipSelectedBg", "QColor" },
    { "audioClipNormalBg", "QColor" },
    { "audioClipHoverBg", "QColor" },
    { "audioClipPressedBg", "QColor" },
    { "audioClipSelectedBg", "QColor" },
    { "titleClipNormalBg", "QColor" },
    { "titleClipHoverBg", "QColor" },
    { "titleClipPressedBg", "QColor" },
    { "titleClipSelectedBg", "QColor" },
    { "freeAudioClipNormalBg", "QColor" },
    { "freeAudioClipHoverBg", "QColor" },
    { "freeAudioClipPressedBg", "QColor" },
    { "freeAudioClipSelectedBg", "QColor" },
    { "leftResizeHandle", "QPixmap" },
    { "leftResizeHandleSmall", "QPixmap" },
    { "rightResizeHandle", "QPixmap" },
    { "rightResizeHandleSmall", "QPixmap" },
    { "clipBorderColor", "QColor" },
    { "audioClipIcon", "QPixmap" },
    { "audioClipBrokenIcon", "QPixmap" },
    { "videoBrokenPreview", "QPixmap" },
    { "videoPreviewOutline", "QColor" },
    { "audioHeaderHeight", "int" },
    { "videoHeaderHeight", "int" },
    { "titleHeaderHeight", "int" },
    { "audioClipHeight", "int" },
    { "videoClipHeight", "int" },
    { "titleClipHeight", "int" },
    { "sceneBeginPadding", "int" },
    { "invitationIndent", "int" },
    { "leftContentIndent", "int" },
    { "topContentIndent", "int" },
    { "bottomContentIndent", "int" },
    { "rightContentIndent", "int" },
    { "fontColor", "QColor" },
    { "textFont", "QFont" },
    { "audioLinkColor", "QColor" },
    { "titleLinkColor", "QColor" },
    { "paintedRectVertIndent", "int" },
    { "paintedRectHorIndent", "int" },
    { "markerBackgroundColor", "QColor" },
    { "placeholderBorderColor", "QColor" },
    { "rectangleSelectionAreaColor", "QColor" },
    { "transitionIcon", "QPixmap" },
    { "leftSideTransitionAreaColor", "QColor" },
    { "rightSideTransitionAreaColor", "QColor" },
    { "transitionRectStrokeColor", "QColor" },
    { "mouseAnchorArea", "int" },
    { "multiTrackLevelHeight", "int" },
    { "placeholderLineColor", "QColor" },
    { "placeholderLineWidth", "int" },
    { "autoscrollSpeed", "int" },
    { "autoscrollMargin", "int" },
    { "autoscrollDropMargin", "int" },
    { "effectsIndicatorPixmap", "QPixmap" },
    { "speedIndicatorPixmap", "QPixmap" },
    { "fakeAudioClipBg", "QColor" },
};

// The table and the class must agree in count, order, name and type. Adding, removing, renaming or
// moving a property in the class therefore means changing the table at the same place.
TEST(TimelineGraphicsView, CarriesTheSixtyNineStyleProperties)
{
    TimelineGraphicsView view;
    const QMetaObject* meta = view.metaObject();
    // Property indexes start with those of the base classes, so the count for QGraphicsView is the
    // index of the first property that the view adds itself.
    const int first = QGraphicsView::staticMetaObject.propertyCount();
    // This has to stop the test on a mismatch: the loop runs to the meta-object's count and uses
    // the same index in the table, so a longer class would read past the table's end.
    ASSERT_EQ(meta->propertyCount() - first, static_cast<int>(styleProperties.size()));
    for (int i = 0; i < meta->propertyCount() - first; ++i) {
        const QMetaProperty property = meta->property(first + i);
        SCOPED_TRACE(property.name());
        // Compares the characters. A plain EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(property.name(), styleProperties[i].name);
        EXPECT_STREQ(property.typeName(), styleProperties[i].type);
        EXPECT_TRUE(property.isReadable() && property.isWritable() && property.isStored() && property.isDesignable()
            && property.isScriptable());
        // Start values: colours invalid, pixmaps null, integers 0, the template empty.
        const QVariant value = property.read(&view);
        // The branch is picked by the type the property returns. A QFont matches none of them, so
        // textFont has its name, type and flags checked but not its start value.
        if (value.type() == QVariant::Color) {
            EXPECT_FALSE(value.value<QColor>().isValid());
        } else if (value.type() == QVariant::Pixmap) {
            EXPECT_TRUE(value.value<QPixmap>().isNull());
        } else if (value.type() == QVariant::Int) {
            EXPECT_EQ(value.toInt(), 0);
        } else if (value.type() == QVariant::String) {
            EXPECT_TRUE(value.toString().isEmpty());
        }
    }
}

// Qt writes qproperty- entries through the property system while it polishes the widget. The test
// sets four values in one sheet and reads them back through the interface, which shows that
// properties and interface share the same storage.
TEST(TimelineGraphicsView, StyleSheetSetsTheStyleThatTheInterfaceReads)
{
    TimelineGraphicsView view;
    view.setStyleSheet("TimelineGraphicsView { qproperty-sceneBackground: #102030; qproperty-sceneBeginPadding: 12;"
                       " qproperty-titleClipHoverBg: rgb(1, 2, 3); qproperty-multiTrackLevelHeight: 31; }");
    // Polishing normally happens when a widget is first shown. This view stays hidden, so without
    // the call the sheet might not have been applied when the getters run.
    view.ensurePolished();
    // TimelineStyle is not a QObject base of the view but a second base class, and the cast finds
    // it because the view declares it as an interface to Qt.
    auto* style = qobject_cast<TimelineStyle*>(&view);
    ASSERT_NE(style, nullptr);
    // Looks the interface up by its plain class name as well. Both ways must give the address of
    // the same TimelineStyle part, which can differ from the address of the view object.
    EXPECT_EQ(static_cast<void*>(view.qt_metacast("TimelineStyle")), static_cast<void*>(style));
    EXPECT_EQ(style->sceneBackground(), QColor("#102030"));
    EXPECT_EQ(style->sceneBeginPadding(), 12);
    EXPECT_EQ(style->titleClipHoverBg(), QColor(1, 2, 3));
    EXPECT_EQ(style->multiTrackLevelHeight(), 31);
    // A property that the sheet doesn't mention keeps its start value, here an invalid colour.
    EXPECT_FALSE(style->fakeAudioClipBg().isValid());
}

// A view with a scene much larger than its viewport, so that both scroll bars can move.
struct WheelStage
{
    WheelStage()
    {
        view.resize(300, 200);
        view.setScene(&scene);
        // A scroll bar clamps its value to its range, so the scene rectangle must be in place
        // before the bars are set. With 10000 units against a view of 300 by 200, the value 5000
        // lies near the middle and leaves room to move either way.
        scene.setSceneRect(0, 0, 10000, 10000);
        view.show();
        view.horizontalScrollBar()->setValue(5000);
        view.verticalScrollBar()->setValue(5000);
    }
    // Sends one wheel event to the viewport, where Qt delivers wheel input for a scroll area
    // before handing it to the view. The delta is an angle in eighths of a degree, so 120 is one
    // 15 degree notch; the pixel delta stays null, as with an ordinary mouse wheel.
    void wheel(Qt::KeyboardModifiers modifiers, int delta)
    {
        const QPoint at(50, 50);
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    }

    // Declared before the view, so the view is destroyed first and does not outlive the scene it
    // shows.
    QGraphicsScene scene;
    TimelineGraphicsView view;
};

// One wheel event and its expected effect: vertical and horizontal say whether that bar must leave
// 5000, and scale says whether a zoom request must be sent.
struct WheelCase
{
    std::string what;
    Qt::KeyboardModifiers modifiers;
    int delta;
    bool vertical;
    bool horizontal;
    bool scale;
};

// The modifiers count as an exact set, not bit by bit. Shift alone and Control alone have their
// own meaning, while the other sets tried here scroll horizontally. Testing for the Control bit
// would turn Control+Shift into a zoom, and testing for the Shift bit would make Shift+Alt scroll
// vertically.
TEST(TimelineGraphicsView, WheelGoesByTheWholeModifierSet)
{
    const std::vector<WheelCase> cases = {
        { "plain wheel scrolls through time", Qt::NoModifier, -120, false, true, false },
        { "plain wheel the other way", Qt::NoModifier, 120, false, true, false },
        { "Shift alone scrolls vertically", Qt::ShiftModifier, -120, true, false, false },
        { "Control alone asks for a zoom step", Qt::ControlModifier, 120, false, false, true },
        { "Control with delta 0 still asks", Qt::ControlModifier, 0, false, false, true },
        { "Control+Shift scrolls through time", Qt::ControlModifier | Qt::ShiftModifier, -120, false, true, false },
        { "Shift+Alt scrolls through time", Qt::ShiftModifier | Qt::AltModifier, -120, false, true, false },
        { "Alt alone scrolls through time", Qt::AltModifier, -120, false, true, false },
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new stage for each case puts both bars back to 5000, so movement from an earlier case
        // can't count for this one.
        WheelStage stage;
        QSignalSpy scale(&stage.view, &TimelineGraphicsView::scaleChanged);
        stage.wheel(c.modifiers, c.delta);
        // Asks just whether the bar moved, not which way or how far, so the scroll step can change
        // without breaking the test.
        EXPECT_EQ(stage.view.verticalScrollBar()->value() != 5000, c.vertical);
        EXPECT_EQ(stage.view.horizontalScrollBar()->value() != 5000, c.horizontal);
        // The count must hold before the argument is read, because front() on an empty spy is
        // undefined.
        ASSERT_EQ(scale.count(), c.scale ? 1 : 0);
        if (c.scale) {
            // The signal carries the wheel delta unchanged: 120 arrives as 120, and 0 is still
            // sent as 0, so the receiver has to cope with a zoom request that has no direction.
            EXPECT_EQ(scale.front().front().toInt(), c.delta);
        }
    }
}

// A stock QGraphicsView scrolls with the arrow keys and accepts them, which ends their journey.
// Here they have to pass through, so that a parent widget can use them.
TEST(TimelineGraphicsView, ArrowKeysStayUnacceptedAndReachTheParent)
{
    // Records the keys that arrive, in order. It needs no Q_OBJECT, since it adds no signals or
    // slots and just overrides a virtual method.
    struct KeyCatcher : QWidget
    {
        void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
        std::vector<int> keys;
    };
    KeyCatcher parent;
    // The view belongs to the parent and the scene to the view, so both are deleted when the
    // parent on the stack goes.
    auto* view = new TimelineGraphicsView(&parent);
    auto* scene = new TimelineScene(view);
    view->setScene(scene);
    for (int key : { Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_A }) {
        // A new event for each key, because the accepted flag belongs to the event and would carry
        // over from one delivery to the next.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view, &press); // reaches the parent only while the view leaves it unaccepted
    }
    // Comparing the whole list also catches a key that arrives twice or out of order. Key_A shows
    // that a key other than the arrows passes too.
    EXPECT_EQ(parent.keys, (std::vector<int> { Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_A }));
}

// A release without a press before it is enough to ask for focus, and it asks exactly once.
TEST(TimelineGraphicsView, MouseReleaseAsksForFocus)
{
    TimelineGraphicsView view;
    QGraphicsScene scene;
    view.setScene(&scene);
    view.resize(200, 100);
    view.show();
    QSignalSpy focus(&view, &TimelineGraphicsView::focusRequested);
    // The button that caused the event is the left one, while the set of buttons still held is
    // empty, as Qt reports it once the last button is up.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &release);
    EXPECT_EQ(focus.count(), 1);
}

// Pairs the code that the catalogue returns with the folder whose picture must be shown.
struct LocaleCase
{
    std::string what;
    QString translation; // empty: no catalogue
    QString folder;
};

// The view takes its language code from the translation of "currentLocale" and puts it into the
// path template. Each folder holds a picture of one colour, red for de and green for en, so a
// single pixel tells which file was loaded. For "../x" and "d e" no picture exists; using such a
// code as it stands would give a null image instead of the English one.
TEST(TimelineGraphicsView, InvitationPictureByTheCataloguesLanguageCode)
{
    QTemporaryDir dir;
    for (const char* folder : { "de", "en" }) {
        // The folder must exist first, since saving an image does not create directories.
        QDir(dir.path()).mkpath(folder);
        QImage picture(8, 4, QImage::Format_ARGB32);
        picture.fill(QString(folder) == "de" ? Qt::red : Qt::green);
        ASSERT_TRUE(picture.save(dir.filePath(QString(folder) + "/invitation.png")));
    }
    const std::vector<LocaleCase> cases = {
        { "a plain code picks its folder", "de", "de" },
        { "a code that climbs out of the folder gives en", "../x", "en" },
        { "a code with a separator gives en", "de/../en", "en" },
        { "a code with a blank gives en", "d e", "en" },
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Stands in for a loaded catalogue by overriding the lookup itself. For other texts it
        // returns a null string, which tells Qt to go on to the next translator or to the source
        // text.
        struct Catalogue : QTranslator
        {
            QString code;
            QString translate(const char* context, const char* source, const char*, int) const override
            {
                return QString(context) == "TimelineGraphicsView" && QString(source) == "currentLocale" ? code
                                                                                                        : QString();
            }
        } catalogue;
        catalogue.code = c.translation;
        // Installed before the view is created, so the code is available whether the view asks for
        // it at construction or later.
        QApplication::installTranslator(&catalogue);
        TimelineGraphicsView view;
        EXPECT_TRUE(view.invitationPixmap().isNull()) << "empty template";
        // The code replaces %1, so "de" leads to de/invitation.png inside the temporary folder.
        view.setInvitationPixmapTpl(dir.path() + "/%1/invitation.png");
        // The picture has to be fetched while the catalogue is still installed, because the choice
        // of folder depends on it.
        const QImage shown = view.invitationPixmap().toImage();
        QApplication::removeTranslator(&catalogue);
        // Ends the test on a missing picture before a pixel is read from a null image.
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(QColor(shown.pixel(0, 0)), c.folder == "de" ? QColor(Qt::red) : QColor(Qt::green));
    }
}

} // namespace

namespace {

// Loads the real theme instead of a small test sheet. Properties start out invalid, null or 0, so
// a valid colour, a picture or a positive number shows that the theme has set it.
TEST(TimelineGraphicsView, TheShippedThemeGivesEachClipKindItsOwnLook)
{
    // The path is joined from string literals at compile time, so the test needs the source tree
    // in the place it had when it was built.
    QFile theme(QStringLiteral(SPLICERLY_SOURCE_DIR "/resources/themes/Default/style.qss"));
    ASSERT_TRUE(theme.open(QIODevice::ReadOnly));
    TimelineGraphicsView view;
    view.setStyleSheet(QString::fromUtf8(theme.readAll()));
    view.ensurePolished();
    const std::vector<QColor> kinds = { view.videoClipNormalBg(), view.audioClipNormalBg(),
        view.freeAudioClipNormalBg(), view.titleClipNormalBg(), view.fakeAudioClipBg() };
    for (const QColor& colour : kinds)
        EXPECT_TRUE(colour.isValid());
    // A set drops duplicates, so its size is 5 just when the five colours differ from each other.
    // rgb() leaves out the alpha value, so two kinds that differ only in transparency count as the
    // same and fail here.
    EXPECT_EQ(std::set<QRgb>({ kinds[0].rgb(), kinds[1].rgb(), kinds[2].rgb(), kinds[3].rgb(), kinds[4].rgb() }).size(),
        kinds.size());
    // These colours must be set, but they may be equal to one another.
    for (const QColor& colour : { view.videoClipSelectedBg(), view.titleClipHoverBg(), view.clipBorderColor(),
             view.leftSideTransitionAreaColor(), view.rightSideTransitionAreaColor(), view.markerBackgroundColor(),
             view.placeholderBorderColor(), view.audioLinkColor(), view.titleLinkColor() })
        EXPECT_TRUE(colour.isValid());
    EXPECT_EQ(view.multiTrackLevelHeight(), 24);
    EXPECT_GT(view.sceneBeginPadding(), 0);
    // The trim handles: without a picture a handle has no area, and no clip can be trimmed with the mouse.
    for (const QPixmap& handle : { view.leftResizeHandle(), view.rightResizeHandle(), view.leftResizeHandleSmall(),
             view.rightResizeHandleSmall() })
        EXPECT_FALSE(handle.isNull());
}

} // namespace
