// A shown 963 x 402 timeline panel with a test style sheet, bound to a timeline of the real timeline controller, and
// a stand-in for the player's control panel, which owns the composition's playback position marker.
#pragma once

#include "StickyLine.h"
#include "TimelineGraphicsView.h"
#include "TimelineRuler.h"
#include "TimelineScene.h"
#include "TimelineWidget.h"

#include "ControllerWorld.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsRectItem>
#include <QTest>

namespace TimelineViewTest {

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
        if (Message::View<Composition::Range>::isOwned(&range))
            Message::View<Composition::Range>::doRemove(&range);
    }
    void attach(const Composition::Object* composition)
    {
        marker.parent = composition;
        Message::View<Composition::Marker>::doAdd(&marker, true);
        auto chain = compositionChange(composition);
        chain.value->markers.insert(&marker);
        chain.value->marker = &marker;
    }

    // The composition's principal range, as the composition's owner keeps it.
    void span(const Composition::Object* composition, long long from, long long to)
    {
        range.from = from;
        range.to = to;
        Message::View<Composition::Range>::doAdd(&range, true);
        auto chain = compositionChange(composition);
        chain.value->range = &range;
    }

    // The running playback moves the position.
    void moveTo(long long position)
    {
        auto chain = markerChange(&marker);
        chain.value->position = position;
        chain.value->user = false;
    }

    Composition::Marker marker;
    Composition::Range range;
};

inline const char* testStyleSheet()
{
    return "TimelineGraphicsView { background: #20242a; qproperty-sceneBackground: #30343c;"
           " qproperty-vDelimiterLineColor: #c0c4cc; qproperty-hDelimiterColor: #50545c;"
           " qproperty-hDelimiterBorderColor: #101214; qproperty-markerBackgroundColor: #ff3030;"
           " qproperty-sceneBeginPadding: 10; qproperty-invitationIndent: 12; qproperty-multiTrackLevelHeight: 24;"
           " qproperty-clipBorderColor: #ffffff; }"
           "TimelineRuler { background: #3a3f47; qproperty-ticksColor: #e0e0e0; qproperty-textColor: #f0f0a0;"
           " qproperty-delimiterLineColor: #c0c4cc; qproperty-bigTickSize: 12; qproperty-smallTickSize: 4; }";
}

struct PanelStage
{
    PanelStage()
    {
        panel.setStyleSheet(testStyleSheet());
        panel.resize(963, 402);
        panel.show();
        panel.setTimeline(world.timeline);
        QApplication::setActiveWindow(&panel);
        (void)QTest::qWaitForWindowActive(&panel);
    }
    TimelineRuler* ruler() const { return panel.findChild<TimelineRuler*>("ruler"); }
    TimelineGraphicsView* view() const { return panel.findChild<TimelineGraphicsView*>("timelineView"); }
    void addVideoClip(long long start, long long duration)
    {
        world.editor.edit(world.timeline, [&](Object& edit) { world.clipIn(edit, { VideoTrack, start, duration }); });
        ControllerWorld::settle();
    }
    // A clip of `length` ms, its composition and the playback marker in it.
    void withComposition(long long length)
    {
        addVideoClip(0, length);
        markers.attach(world.timeline->composition);
    }

    // Room on the video lane for `length` ms: what the clip items there leave, taken by a plain item.
    void widen(long long length)
    {
        TimelineScene* scene = panel.timelineScene();
        StickyLine* tape = scene->trackInfo(Timeline::VideoTrack).tape;
        const long long missing = length - scene->trackInfo(Timeline::VideoTrack).duration();
        if (missing <= 0)
            return;
        auto* item = new QGraphicsRectItem(0, 0, missing, 60);
        item->setPen(Qt::NoPen);
        item->setBrush(QColor("#5080c0"));
        scene->addItem(item);
        tape->insertItem(tape->findStickyPoint(QPointF(0, 0), item), item);
        tape->updateLayout();
        scene->rescale();
    }

    ControllerWorld world;
    MarkerOwner markers;
    TimelineWidget panel;
};

inline QString artefactPath(const QString& name)
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR "/artefacts");
    QDir().mkpath(folder);
    return folder + "/" + name;
}

} // namespace TimelineViewTest
