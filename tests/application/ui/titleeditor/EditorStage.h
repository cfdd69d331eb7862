// The title editor's world: the real timeline and project state controllers with the timeline controller's stand-in
// neighbours, the playback marker's owner, a stand-in for the composition's snapshot provider, and a shown view of the
// player's scene (the scene wrapper) with the title editor over it.
#pragma once

#include "OverlayPresetEditor.h"
#include "OverlayPresetEditorForm.h"

#include "ControllerWorld.h"
#include "State/StateFixture.h"

#include "Composition/Snapshot.h"
#include "Composition/View.h"

#include "Korrin/Util/UndoHandlerStack.h"

#include "KQt/Scene/SceneHelper.h"

#include "Types/Image.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>
#include <vector>

namespace TitleEditorTest {

using namespace TimelineTest;

// Owns the playback position marker and hangs it into a composition, as the player's control panel does.
class MarkerOwner : public Composition::View
{
public:
    MarkerOwner()
        : Message::Details::Agent("PlayerControlPanel", false)
    { }
    ~MarkerOwner() override
    {
        if (markerIsOwned(&marker))
            Message::View<Composition::Marker>::doRemove(&marker);
    }
    void attach(const Composition::Object* composition, long long position)
    {
        marker.parent = composition;
        marker.position = position;
        Message::View<Composition::Marker>::doAdd(&marker, true);
        auto chain = compositionChange(composition);
        chain.value->markers.insert(&marker);
        chain.value->marker = &marker;
    }

    Composition::Marker marker;
};

// Stands in for the composition's snapshot provider: answers every request during its delivery with a picture of
// one colour, or with none, or not at all.
class SnapshotAnswerer : public Message::Subscriber<Composition::SnapshotRequest>,
                         public Message::Publisher<Composition::SnapshotNotification>
{
public:
    enum Mode { Picture, NullPicture, Silent };

    SnapshotAnswerer()
        : Message::Details::Agent("Test::SnapshotProvider", false)
    {
        subscribe(static_cast<const Media::Video*>(nullptr));
    }
    void notify(const Composition::SnapshotRequest& request) override
    {
        requests.push_back({ request.object, request.time, request.preset });
        if (mode == Silent)
            return;
        Types::Image* image = nullptr;
        if (mode == Picture) {
            image = new Types::Image(size);
            image->fill(color);
        }
        publish(Composition::SnapshotNotification(request.object, image));
    }

    struct Seen
    {
        const Media::Video* video;
        long long time;
        const Overlay::Preset* preset;
    };
    Mode mode = Picture;
    QSize size { 1280, 720 };
    QColor color { 40, 90, 140 };
    std::vector<Seen> requests;
};

inline std::string textItemHtml(const QString& text, int pointSize = 40, const QString& family = "DejaVu Sans")
{
    return QStringLiteral("<p style=\"font-family:'%3'; font-size:%2pt; color:#ffffff\">%1</p>")
        .arg(text)
        .arg(pointSize)
        .arg(family)
        .toStdString();
}

inline Overlay::Item textItem(const QString& text, QPointF at, int pointSize = 40)
{
    Overlay::Item item;
    item.type = Overlay::Item::TEXT;
    item.text = textItemHtml(text, pointSize);
    item.transform = Types::Transform::fromQTransform(QTransform::fromTranslate(at.x(), at.y()));
    item.textWidth = 400;
    item.scriptRole = "role_fade";
    item.editTime = 0.5;
    return item;
}

inline QString svgText(const QString& body, int side = 200)
{
    return QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%2\" height=\"%2\" viewBox=\"0 0 100 100\">"
        "%1</svg>")
        .arg(body)
        .arg(side);
}

// A star-like badge whose animation lasts 3000 ms, the last 1000 ms of which are the conclusion.
inline QString badgeSvg()
{
    return svgText("<rect x=\"5\" y=\"5\" width=\"90\" height=\"90\" fill=\"#ffcc00\" stroke=\"#ffcc00\" "
                   "stroke-width=\"4\"><animate attributeName=\"x\" dur=\"3s\" from=\"5\" to=\"5\"/>"
                   "<animate id=\"CONCLUSION\" attributeName=\"y\" begin=\"2s\" dur=\"1s\" from=\"5\" to=\"5\"/></rect>"
                   "<circle cx=\"50\" cy=\"50\" r=\"25\" fill=\"#c03030\"/>");
}

inline Overlay::Item svgItem(QPointF at, const QString& text = badgeSvg())
{
    Overlay::Item item;
    item.type = Overlay::Item::PICTURE;
    item.text = text.toStdString();
    item.transform = Types::Transform::fromQTransform(QTransform::fromTranslate(at.x(), at.y()));
    item.scriptRole = "role_zoom";
    item.outline.color = 0xFFFFCC00;
    item.outline.width = 4;
    return item;
}

// A shown window holding a view of the scene wrapper at zoom 1 (the player's scene view), with room above it for the
// title editor's strip, as on the player's title-editing page.
struct ScenePlayer
{
    explicit ScenePlayer(QSizeF frame = QSizeF(1280, 720))
        : helper(new QGraphicsScene(0, 0, frame.width(), frame.height()), nullptr)
        , layout(new QVBoxLayout(&window))
        , view(new QGraphicsView(helper.scene(), &window))
    {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view->setBackgroundBrush(Qt::black);
        view->setFixedSize(frame.toSize());
        layout->addWidget(view);
        window.show();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
        helper.setViewScale(1.0);
    }
    // Puts a strip above the view, in the same window.
    void addStrip(QWidget* strip)
    {
        layout->insertWidget(0, strip);
        layout->activate();
        window.adjustSize();
        QApplication::processEvents();
    }

    QPoint at(const QPointF& scenePoint) const
    {
        return view->viewport()->mapTo(&window, view->mapFromScene(scenePoint));
    }
    QWindow* handle() const { return window.windowHandle(); }
    void press(const QPointF& p)
    {
        QCursor::setPos(window.mapToGlobal(at(p)));
        QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, at(p));
    }
    void moveTo(const QPointF& p) { QTest::mouseMove(handle(), at(p)); }
    void release(const QPointF& p) { QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, at(p)); }
    void drag(const QPointF& from, const QPointF& to)
    {
        press(from);
        moveTo((from + to) / 2);
        moveTo(to);
        release(to);
    }
    void click(const QPointF& p)
    {
        press(p);
        release(p);
    }
    void doubleClick(const QPointF& p)
    {
        QCursor::setPos(window.mapToGlobal(at(p)));
        QTest::mouseDClick(handle(), Qt::LeftButton, Qt::NoModifier, at(p));
    }

    SceneHelper helper;
    QWidget window;
    QVBoxLayout* layout;
    QGraphicsView* view;
};

// Waits until the title editor's coalescing scheduler has recorded what was asked: generously, on the real loop.
inline void waitForUndoStep(QUndoStack* stack, int count)
{
    QTest::qWaitFor([&] { return stack->count() >= count; }, 5000);
    // A step recorded later than this would be a second one.
    QTest::qWait(150);
}

struct EditorStage
{
    explicit EditorStage(QSizeF frame = QSizeF(1280, 720))
        : player(frame)
        , state(std::make_unique<State::Controller>())
    {
        state->projectsFolder = folder.path() + "/projects";
        // The state controller must see the timeline arrive to keep its history.
        world.editor.remove(world.timeline);
        world.timeline = world.editor.addTimeline();
        client.attach(world.timeline);
        // A long video clip, so that titles go onto the title track where they are asked for.
        world.editor.edit(world.timeline, [this](Object& e) { world.clipIn(e, { VideoTrack, 0, 60000 }); });
        ControllerWorld::settle();
        editor = std::make_unique<OverlayPresetEditor>();
        editor->setSceneHelper(&player.helper);
        editor->setUndoHandlerStack(&handlers);
        player.addStrip(editor.get());
    }
    ~EditorStage()
    {
        editor.reset();
        client.detach();
        if (world.timeline)
            world.editor.remove(world.timeline);
        world.timeline = nullptr;
        ControllerWorld::settle();
        state.reset();
    }

    // A title clip made from the preset through the timeline controller; null when none came.
    const Timeline::Clip* addTitle(const Overlay::Preset& preset, long long start, long long duration)
    {
        const std::size_t before = world.timeline->clips.size();
        world.editor.send(Timeline::TitleAddRequest(world.timeline, new Overlay::Preset(preset), start, duration));
        ControllerWorld::settle();
        if (world.timeline->clips.size() == before)
            return nullptr;
        for (const auto& [clip, timing] : world.timeline->clips)
            if (clip->type == Timeline::TitleTrack && timing.timestamp == start)
                return clip;
        return nullptr;
    }
    void projectUndo() { client.undoRedo(world.timeline, State::UndoRedo<Timeline::Object>::Undo); }

    ControllerWorld world;
    QTemporaryDir folder;
    ScenePlayer player;
    std::unique_ptr<State::Controller> state;
    StateTest::StateClient client;
    MarkerOwner markers;
    SnapshotAnswerer snapshots;
    Korrin::Util::UndoHandlerStack handlers;
    std::unique_ptr<OverlayPresetEditor> editor;
};

inline QString artefactPath(const QString& name)
{
    const QString folder = QStringLiteral(SPLICERLY_ARTEFACTS_DIR);
    QDir().mkpath(folder);
    return folder + "/" + name;
}

} // namespace TitleEditorTest
