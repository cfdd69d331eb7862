// TimelineScene: the graphics scene of the timeline panel and the hub of the timeline view. It mirrors one
// Timeline::Object on five lanes (tapes), one per Timeline::TrackType, stacked top to bottom as titles, video (with
// the video clips' own audio inside its bottom), linked audio and free audio, each with a header at the left of the
// view. Scene x is time in milliseconds (x = 0 is time 0); scene y is in pixels, y = 0 at the top of the video lane.
//
// Owns: the lanes (QObject children), their headers and delimiters, one clip item per shown clip, the move
// controller, the links synchronizer, the trim handles, the playback marker item and the fixed items (header
// background, vertical delimiter, invitation picture, selection area, placeholder line). Model objects are only
// observed. Reads the model through its typed views; it never edits the timeline between two notifications. Each change
// of the timeline is reconciled into the items: the items of removed clips go (deleted on the next pass of the event
// loop), new clips get items on the lane of their track, every item takes its clip's track, level, time and width, and
// the links between items are loaded anew. The user's gestures move only items: a finished drag or trim is written back
// into the timeline as one change (the export), selection follows the project's clip selection both ways, and the
// clipboard goes to the project state. Binding a timeline builds the lanes first (tracks 1, 2, 3, 5, 4) and the items
// second; unbinding removes the items first and the lanes last. GUI thread only.
#pragma once

#include "StepMaker.h"
#include "StickyLine.h"

#include "Capture/View.h"
#include "Composition/View.h"
#include "State/View.h"
#include "Timeline/ClipSet.h"
#include "Timeline/View.h"

#include <boost/function.hpp>

#include <QFont>
#include <QGraphicsScene>
#include <QHash>
#include <QMap>
#include <QMarginsF>
#include <QSet>
#include <QSharedPointer>

#include <map>
#include <set>
#include <vector>

class QAction;
class QGraphicsLineItem;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QMenu;
class QMimeData;
class LineLinksSynchronizer;
class TimelineGraphicsView;
class TimelineStyle;

class TimelineScene : public QGraphicsScene,
                      public Timeline::View,
                      public Capture::AudioView,
                      public Composition::View,
                      public State::View<Timeline::Object>
{
    Q_OBJECT

public:
    template <class T> class BaseItem;
    class ClipItem;
    class VideoClipItem;
    class AudioClipItem;
    class TitleClipItem;
    class FakeAudioClipItem;
    class TransitionItem;
    class LinkItem;
    class PixelSizeItem;
    class MarkerItem;
    class PlaceholderItem;
    class PlaceholderLineItem;
    class TapeIndicator;
    class TrackHeaderItem;
    template <class Line> class TapeItem;
    class MultiTape;
    class VideoTape;
    class ClipMoveController;
    class ClipLinksSynchronizer;
    class ResizeDecoration;

    // The lane, header and delimiter of one track.
    struct TrackEngine
    {
        TrackHeaderItem* header = nullptr;
        StickyLine* tape = nullptr;
        TapeIndicator* indicator = nullptr;

        // The scene x of the right edge of the lane's rightmost item, truncated to whole milliseconds; 0 when empty.
        qint64 duration() const;
    };

    // The lanes from top to bottom.
    static const Timeline::TrackType s_viewTrackOrder[5];

    // The scene's actions, the commands of its context menu, by key.
    enum MenuAction {
        Properties = 0,
        TogglePlaying = 1,
        PlayAll = 2,
        Split = 3,
        Rotate = 4,
        Copy = 5,
        Cut = 6,
        Paste = 7,
        Delete = 8,
        FileInfo = 9,
        DeleteTransition = 10,
        DeleteAllTransitions = 11,
        TransitionProperties = 12,
        EditTitle = 13
    };

    // How the drop line moves on a lane: with the pointer, or from one mouse anchor to the nearest.
    enum PlaceholderLineMode { Free = 1, Anchored = 2 };

    explicit TimelineScene(TimelineGraphicsView* view);
    ~TimelineScene() override;

    // Forgets the shown timeline, if any, then shows `timeline` (null: none).
    void setTimeline(const Timeline::Object* timeline);
    // The shown timeline, or null.
    const Timeline::Object* timeline() const;

    TimelineGraphicsView* graphicsView() const { return view; }
    const TimelineStyle* timelineStyle() const;

    // Builds the lane of a track (1 to 5); null for any other track.
    StickyLine* createTape(Timeline::TrackType track);
    void destroyTape(Timeline::TrackType track);
    TrackEngine trackInfo(Timeline::TrackType track) const;
    // The track whose lane `line` is; 0 for none.
    Timeline::TrackType tapeTrack(const StickyLine* line) const;

    // True while a trim or a drag is in progress.
    virtual bool editInProgress() const;

    ClipMoveController* moveController() const { return mover; }
    LineLinksSynchronizer* linksSynchronizer() const;
    ResizeDecoration* resizeDecoration() const { return resizer; }

    // The own audio clip of a video clip: the first slave, by address, of a link to it whose timing is on track 2.
    const Timeline::Clip* findNativeAudio(const Timeline::Clip* clip) const;
    // The own audio clip of every video clip that has one (of those of `masters` only, unless null), by video clip, in
    // one walk of the links.
    std::map<const Timeline::Clip*, const Timeline::Clip*> nativeAudios(
        const std::set<const Timeline::Clip*>* masters = nullptr) const;

    // Moves the playback position to `time` (0 at least) as the user's, through the marker's owner.
    void markerUserChange(qint64 time);
    // Marks the clip items under the playback position, and only those. The items it looks at are those the scene's
    // index finds at the position, those marked so far and those the index cannot see (hidden or not fully opaque):
    // a walk of every item took half of each mouse move of a gesture over a large timeline.
    void updatePlaybackHighlight();
    // The item was shown or hidden, or its opacity changed.
    void clipItemSeenChanged(ClipItem* item);
    // How many items the marking of clips under the playback position has looked at, for tests.
    int playbackHighlightChecks() const { return highlightChecks; }
    // The part of the item in sight, in item coordinates; null when none is.
    QRectF visibleArea(const QGraphicsItem* item) const;
    // Anchor kinds: 1 clip starts, 2 clip ends, 4 joint points, 8 starts and joint points.
    void updateMouseAnchors(int kinds, boost::function<bool(const Timeline::Clip*)> filter);
    // The anchors by track; after a change of the timeline outside a gesture, starts and ends of every clip.
    const std::map<Timeline::TrackType, std::set<qint64>>& mouseAnchorMap() const;
    qint64 findNearestAnchor(Timeline::TrackType track, qint64 time) const;
    Timeline::TrackType currentAnchorTrack() const;
    void applyMouseAnchors(QGraphicsSceneMouseEvent* event) const;
    void applyAutoscroll(const QPointF& pos, const QMarginsF& margins);
    QMarginsF autoscrollMargins() const;
    QMarginsF autoscrollDropMargins() const;
    double autoscrollSpeed() const;
    QGraphicsRectItem* selectionAreaItem() const { return selectionArea; }
    // Where the last press that left a grabbed item took it, from the edge that snaps.
    qint64 mousePressOffset() const { return pressOffset; }
    // The transition item selected alone, or null.
    TransitionItem* currentTransitionItem() const { return currentTransition; }
    const Timeline::Clip* stepAnchorClip() const { return stepAnchor; }

    double scaleFactor() const { return scale; }
    int leftHeaderSpace() const { return headerSpace; }
    // The end of the longest lane in milliseconds; 0 without lanes.
    qint64 duration() const;
    // The video lane's duration(), as its TrackEngine measures it. It is measured once and kept until an item of the
    // video lane moves or changes its width, the lane lays out, or it gains, loses or reorders an item: the lanes
    // that follow the video ask it for every item they place, which over a large timeline would measure every video
    // item for each of them (in a drag or a trim too, whose end places every slave after the edited clip).
    qint64 videoDuration() const;
    // The item moved or changed its width: if it stands on the video lane, a kept video duration is measured anew.
    // Within a move pass it counts toward the pass's moves.
    void itemGeometryChanged(const QGraphicsItem* item);
    // A pass that may move many items: the reconcile of a change, an event of a gesture. Once an eighth of the clip
    // items (64 at least) have moved or changed their width within the outermost pass, the scene drops its index,
    // which Qt builds anew in one go at the next look-up: every further move would have taken its item out of the
    // index and put it back, which over a large timeline cost several times the whole rebuild (an edit that changes the
    // timeline's duration has Qt rebuild it all the same, for the new scene rectangle). The clips under the playback
    // position are marked at the end of the outermost pass if the position moved within it.
    class MovePass
    {
    public:
        explicit MovePass(TimelineScene* scene);
        ~MovePass();
        MovePass(const MovePass&) = delete;
        MovePass& operator=(const MovePass&) = delete;

    private:
        TimelineScene* scene;
    };
    // How many times a move pass dropped the index, for tests.
    int indexDrops() const { return droppedIndexes; }
    // The video lane gained, lost or reordered items, or the lanes changed: the video duration is measured anew.
    void videoLaneChanged() { ++geometryGeneration; }

    QRectF viewportArea() const;
    QRectF viewArea() const;
    QRectF visibleClipsArea() const;

    // The item of a shown clip, or null.
    ClipItem* clipItem(const Timeline::Clip* clip) const { return clipItems.value(clip); }
    const QMap<const Timeline::Clip*, ClipItem*>& clipItemMap() const { return clipItems; }
    // The selected items that are clip items, in the order of the scene's selected items.
    QList<ClipItem*> selectedClips() const;
    // The clip item that carries the trim handles, or null.
    ClipItem* editedClipItem() const { return editedItem; }
    // Makes the one selected clip (or the video clip of a selected video clip and its own audio) the edited item.
    void updateEditedItem() { updateEditedItem(selectedClips()); }
    // Selected clip items above the others.
    void updateZOrder() { updateZOrder(selectedClips()); }
    // The same with the selected clip items (selectedClips()) known: with every clip of a long timeline selected, the
    // scene's list of selected items costs a walk of them all.
    void updateEditedItem(const QList<ClipItem*>& selected);
    void updateZOrder(const QList<ClipItem*>& selected);

    // Centres the view on the item; the vertical scroll position stays.
    void centerOn(QGraphicsItem* item);
    void retranslate();
    void updateTrackHeaders();

    // The file-name patterns ("*.ext") of the files that may be dropped on the timeline.
    void setSupportedFileExtensions(const QStringList& extensions) { supportedExtensions = extensions; }
    // Asks the timeline's owner to add each file at the end of its tracks, in list order, unchecked; then asks for
    // the focus. Nothing is sent while no timeline is shown.
    void addFiles(QStringList paths);
    // Shows the drop line on the first lane of `modes` (in track order) whose height holds the pointer, else on the
    // video lane, at the pointer's time or the nearest anchor as the lane's mode says, never later than `limit`; and
    // scrolls when the pointer nears an edge.
    void updatePlaceholderLine(QMap<Timeline::TrackType, PlaceholderLineMode> modes, QPointF scenePos, qint64 limit);

    const QMap<MenuAction, QAction*>& actionMap() const { return actions; }
    // Adds the actions that fit the current transition, the clip under the context menu or empty space; true when
    // the menu holds any.
    bool fillContextMenu(QMenu* menu);
    // The clip the open context menu was asked for; null while none is open.
    const Timeline::Clip* contextMenuClip() const { return contextClip; }

    // The growing clip of a running voice-over, or null.
    FakeAudioClipItem* recordingItem() const { return recording; }

    MarkerItem* markerItem() const { return marker; }
    PlaceholderLineItem* placeholderLineItem() const { return placeholderLine; }
    QGraphicsPixmapItem* invitationItem() const { return invitation; }
    QGraphicsRectItem* headerBackground() const { return headerBackgroundItem; }
    QGraphicsLineItem* verticalDelimiter() const { return verticalDelimiterItem; }
    // Puts a link bar in the scene, under the layer that holds every bar.
    void addLinkBar(QGraphicsItem* bar);
    // `text` elided at 500 pixels of `font`, the first line of a clip item's tool tip. The texts of the last font
    // asked are kept: a project holds many clips of few names, and laying each one out took a third of the making of
    // its item.
    QString elidedTipText(const QString& text, const QFont& font) const;
    bool followsMarker() const { return followMarker; }

public slots:
    void setScaleFactor(double msPerPixel);
    void setLeftHeaderSpace(int pixels);
    void setFreeSpace(int pixels);
    // Selects the clip next to the one the steps start from, in `direction`, or the top-left visible clip when none
    // is selected; shows it and moves the playback position to its start.
    void makeStep(StepMaker::Direction direction);
    void rescale();
    void updateStaticContent();
    void updateInvitationItem();

    void selectAll();
    void selectTrack(Timeline::TrackType track);
    void copy();
    void cut();
    void paste();
    void remove();
    void onSelectionChanged();
    void actionRemoveAllTransitions();

    void actionProperties();
    void actionTogglePlaying();
    void actionPlayAll();
    void actionSplit();
    void actionRotate();
    void actionCopy();
    void actionCut();
    void actionPaste();
    void actionRemove();
    void actionFileInfo();
    void actionEditTitle();

    void onDragStarted();
    void onDragFinished(const QList<QGraphicsItem*>& items);
    void onResizeStarted();
    void onResizeProgress(qint64 edge);
    void onResizeFinished(qint64 edge);
    void exportToModel();

signals:
    void playbackStopRequested();
    void playbackToggleRequested();
    void playbackPlayAllRequested(bool all);
    void splitRequested();
    void rotateRequested();
    void fileInfoRequested(const Media::File* file);
    void requestShowInspector(Timeline::ClipSet clips);
    void requestShowTransitionInspector(const Timeline::Clip* clip);
    void requestEditOverlay(const Timeline::Clip* clip);
    void focusRequested();
    void editStarted();
    void editFinished();

protected:
    void timelineAdded(const Timeline::Object* timeline) override;
    void timelineChanged(
        const Timeline::Object* timeline, const Timeline::Object* old, const Timeline::Object* now) override;
    void timelineRemoved(const Timeline::Object* timeline) override;
    void clipChanged(const Timeline::Clip* clip, const Timeline::Clip* old) override;
    using Timeline::Details::ClipViewBase::clipChanged;
    using Timeline::View::timelineChanged;
    void markerAdded(const Composition::Marker* marker) override;
    void markerChanged(const Composition::Marker* marker) override;
    void markerRemoved(const Composition::Marker* marker) override;
    using Composition::View::markerChanged;
    void selectionChanged(const Timeline::Clip* clip) override;

    void audioChanged(const Capture::Audio* audio, const Capture::Audio* old) override;
    using Capture::AudioView::audioChanged;
    void captureStarted(const Capture::Audio* audio) override;
    void captureStopped(const Capture::Audio* audio) override;
    using Capture::AudioView::captureStarted;
    using Capture::AudioView::captureStopped;

    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

    // Brings the items and link bars from the clips and links of `old` to those of `now`: the items of the clips that
    // left go, those of the clips that joined come, every item stands at its clip's place and the links are set.
    void reconcileClips(const Timeline::Object* old, const Timeline::Object* now);
    // Takes the items of the clips that left out of the lanes and, on the next pass, out of the scene, with the link
    // bars let go of (which go at once when no item leaves). The lanes that lose items join `touched`.
    void processClipsRemoved(const std::vector<const Timeline::Clip*>& left,
        QList<QSharedPointer<QGraphicsItem>> droppedBars, std::set<StickyLine*>& touched);
    // Makes the items of the clips that joined `now` (`joined`, in address order); the lanes that gain items join
    // `touched`.
    void processClipsAdded(
        const std::vector<const Timeline::Clip*>& joined, const Timeline::Object* now, std::set<StickyLine*>& touched);
    // Places every item as its clip's timing says, on the lanes that need it: those in `touched` and those with an
    // item away from its clip's place.
    void processClipsMoved(
        const Timeline::Object* old, const Timeline::Object* now, const std::set<StickyLine*>& touched);

    // Set while a title preset is dragged over the scene: the empty titles lane shows. Drops set it.
    bool titleDragged = false;

private:
    // What a drag brings, by the formats it offers. The two archived kinds count only from drags of this program.
    enum class DragKind { None, Transition, Title, Files };
    DragKind dragKind(const QGraphicsSceneDragDropEvent* event) const;
    // The vertical span of the lane of `track` in the scene; null when the lane is missing or hidden.
    QRectF laneSpan(Timeline::TrackType track) const;
    // The end of the video lane in the model: where its last clip ends, 0 without clips.
    qint64 videoEnd() const;
    // Sends the transition or title of a drop whose line stands on its lane; false when the payload is refused.
    bool dropTransition(const QMimeData* data, const Timeline::Object* shown);
    bool dropTitle(const QMimeData* data, const Timeline::Object* shown);
    void endDrop();

    void createActions();
    void retranslateActions();
    // Selects `item` alone, shows it with 50 pixels around it and moves the playback position to its start.
    void stepTo(ClipItem* item);

    // rescale() but for the clips' content: the scene rectangle and the fixed items, after a change of the timeline,
    // which redraws the content of the clips it changed (that of every clip goes with the scale).
    void fitSceneRect();
    // Sets the depth of the scene's index to suit the count of clip items: Qt fixes it at the first indexing, when
    // the scene holds its few fixed items, and over thousands of clips each leaf of so shallow a tree held hundreds
    // of items, which every item that moved had to be found in and taken out of.
    void fitIndexDepth();
    bool videoTrackHasClips() const;
    // The item class of the clip's type; null for a type that is not shown.
    ClipItem* createClipItem(const Timeline::Clip* clip) const;
    // The lane that holds the item, or null.
    StickyLine* lineOf(const QGraphicsItem* item) const;
    // The lane of the track, made when the track has none; null for a track outside 1 to 5.
    StickyLine* tapeFor(Timeline::TrackType track);
    // Observes the timeline's composition, and only that one.
    void followComposition(const Timeline::Object* timeline);
    // The marker the scene observes, or null.
    const Composition::Marker* observedMarker() const;
    // Ends a running drag or trim without writing it to the model.
    void abortGesture();
    // Whether the change to `now` takes away a clip that the running drag or trim holds.
    bool gestureLosesClip(const Timeline::Object* now) const;

    bool exportGuard = false;
    bool mouseMoveGuard = false;
    bool selectionSync = false;
    TimelineGraphicsView* view;
    double scale = 1.0;
    int headerSpace = 0;
    int freeMargin = 500;
    MarkerItem* marker = nullptr;
    QMap<Timeline::TrackType, TrackEngine> trackEngines;
    quint64 geometryGeneration = 1; // counts the changes of the video lane's items
    mutable quint64 videoDurationGeneration = 0; // the count when the kept video duration was measured; 0: none
    mutable qint64 keptVideoDuration = 0;
    int movePasses = 0; // the move passes running, nested ones included
    int movedInPass = 0; // the geometry changes of items in the outermost move pass
    int droppedIndexes = 0; // see indexDrops()
    bool highlightWanted = false; // the marker moved within the running move pass: its end marks the clips
    QMap<const Timeline::Clip*, ClipItem*> clipItems;
    QSet<ClipItem*> playbackHighlighted; // the items of clipItems marked as under the playback position
    QSet<ClipItem*> unseenClips; // the items of clipItems hidden or not fully opaque, which the index passes over
    int highlightChecks = 0; // see playbackHighlightChecks()
    ClipItem* editedItem = nullptr;
    // The clips whose items updateZOrder() raised last; set: a drag stacked every item anew since.
    QSet<const Timeline::Clip*> raisedClips;
    bool zOrderScattered = true;
    bool followMarker = true;
    QGraphicsRectItem* headerBackgroundItem = nullptr;
    QGraphicsLineItem* verticalDelimiterItem = nullptr;
    QGraphicsPixmapItem* invitation = nullptr;
    QStringList supportedExtensions;
    QGraphicsRectItem* selectionArea = nullptr;
    PlaceholderLineItem* placeholderLine = nullptr;
    QList<QMetaObject::Connection> scrollConnections;
    ClipMoveController* mover = nullptr;
    // Lets go of the bars in the order in which they were put in the scene: the scene finds each bar that leaves from
    // the start of its layer's list, which over a whole timeline in any other order is a walk of the bars for each.
    void dropLinkBars(QList<QSharedPointer<QGraphicsItem>> bars);
    // Deletes clip items that left their lanes, in the order of the scene's own list, for the same reason.
    void deleteClipItems(std::vector<ClipItem*> items);

    // The parent of every link bar, at the bars' depth: they are kept out of the scene's list of top-level items,
    // which it searches from the start for each item that leaves.
    QGraphicsRectItem* linkLayer = nullptr;
    mutable QFont tipFont; // the font of the kept tip texts
    mutable QHash<QString, QString> tipTexts; // see elidedTipText(), by text
    // Link bars let go of with the items of removed clips: they leave the scene with those items.
    QList<QSharedPointer<QGraphicsItem>> leavingBars;
    ClipLinksSynchronizer* links = nullptr;
    ResizeDecoration* resizer = nullptr;
    // The timeline changed: the anchors are those of kinds 1 and 2 of every clip, less what a running gesture leaves
    // out.
    void mouseAnchorsChanged();
    void gatherMouseAnchors(int kinds, const boost::function<bool(const Timeline::Clip*)>& filter) const;
    mutable std::map<Timeline::TrackType, std::set<qint64>> mouseAnchors;
    mutable bool anchorsStale = false; // mouseAnchorMap() gathers them anew, of kinds 1 and 2
    qint64 pressOffset = 0;
    TransitionItem* currentTransition = nullptr;
    const Timeline::Clip* stepAnchor = nullptr;
    // The kind of the drag over the scene as its entry accepted it; None while no accepted drag is on.
    DragKind acceptedDrag = DragKind::None;
    QMap<MenuAction, QAction*> actions;
    const Timeline::Clip* contextClip = nullptr;
    StepMaker steps;
    FakeAudioClipItem* recording = nullptr;
};
