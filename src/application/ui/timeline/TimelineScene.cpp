#include "TimelineScene.h"

#include "ClipItem.h"
#include "ClipLinksSynchronizer.h"
#include "ClipMoveController.h"
#include "FakeAudioClipItem.h"
#include "LinkItem.h"
#include "MarkerItem.h"
#include "PlaceholderLineItem.h"
#include "ResizeDecoration.h"
#include "TapeIndicator.h"
#include "TapeItem.h"
#include "TimelineGraphicsView.h"
#include "TrackHeaderItem.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

const Timeline::TrackType TimelineScene::s_viewTrackOrder[5] = { Timeline::TitleTrack, Timeline::VideoTrack,
    Timeline::VideoAudioTrack, Timeline::LinkedAudioTrack, Timeline::FreeAudioTrack };

TimelineScene::TimelineScene(TimelineGraphicsView* graphicsView)
    : Message::Details::Agent("TimelineScene", true)
    , QGraphicsScene(graphicsView)
    , view(graphicsView)
{
    marker = new MarkerItem();
    mover = new ClipMoveController(this, this);
    links = new ClipLinksSynchronizer(this);
    resizer = new ResizeDecoration(links);
    headerBackgroundItem = new QGraphicsRectItem();
    selectionArea = new QGraphicsRectItem();
    verticalDelimiterItem = new QGraphicsLineItem();
    invitation = new QGraphicsPixmapItem();
    rescale();

    addItem(mover);
    connect(mover, &StickyMoveController::dragStarted, this, &TimelineScene::onDragStarted);
    connect(mover, &StickyMoveController::dragFinished, this, &TimelineScene::onDragFinished);
    links->setStickyMoveController(mover);
    addItem(resizer);
    addItem(marker);
    marker->hide();
    marker->setZValue(400);

    QScrollBar* horizontal = view->horizontalScrollBar();
    QScrollBar* vertical = view->verticalScrollBar();
    scrollConnections << connect(horizontal, &QScrollBar::valueChanged, this, &TimelineScene::updateStaticContent);
    scrollConnections << connect(vertical, &QScrollBar::valueChanged, this, &TimelineScene::updateStaticContent);
    connect(this, &QGraphicsScene::selectionChanged, this, &TimelineScene::onSelectionChanged);
    // Any horizontal scroll, the program's own included, stops the view from following the playhead.
    scrollConnections << connect(horizontal, &QScrollBar::valueChanged, this, [this] { followMarker = false; });

    headerBackgroundItem->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    addItem(headerBackgroundItem);
    headerBackgroundItem->setZValue(500);
    headerBackgroundItem->setPen(Qt::NoPen);
    verticalDelimiterItem->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    addItem(verticalDelimiterItem);
    verticalDelimiterItem->setZValue(700);
    invitation->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    addItem(invitation);
    invitation->setZValue(200);
    addItem(selectionArea);
    selectionArea->setZValue(100);
    selectionArea->hide();
    selectionArea->setPen(Qt::NoPen);
    linkLayer = new QGraphicsRectItem();
    linkLayer->setFlag(QGraphicsItem::ItemHasNoContents);
    linkLayer->setZValue(LinkItem::depth);
    addItem(linkLayer);
    placeholderLine = new PlaceholderLineItem(nullptr);
    addItem(placeholderLine);
    placeholderLine->setZValue(300);
    placeholderLine->setFlag(QGraphicsItem::ItemIgnoresTransformations);
    placeholderLine->hide();
    createActions();
    retranslateActions();

    // Every voice recording, whichever controller publishes it.
    Message::View<Capture::Audio>::observeAllNewObjects(true);
}

TimelineScene::~TimelineScene()
{
    // The scene's items go with the QGraphicsScene base, after this class is gone: nothing may call back into it.
    for (const QMetaObject::Connection& connection : qAsConst(scrollConnections))
        disconnect(connection);
    disconnect(this, &QGraphicsScene::selectionChanged, this, &TimelineScene::onSelectionChanged);
    if (recording) {
        if (StickyLine* line = lineOf(recording))
            line->removeItem(recording);
        delete recording;
        recording = nullptr;
    }
    steps.clear();
    actions.clear();
    // The scene walks every filter it holds at each item's removal: the mover's filters on the clip items go before
    // any item does, or the close of a project of many clips takes a walk over all of them for each item.
    for (ClipItem* item : qAsConst(clipItems))
        mover->disconnectItem(item);
    // The link bars and the trim handles go while the scene still holds them.
    leavingBars.append(links->putLinksAside({}));
    dropLinkBars(std::exchange(leavingBars, {}));
    delete links;
    links = nullptr;
    delete resizer;
    resizer = nullptr;
    disconnect(mover, nullptr, this, nullptr);
    clipItems.clear();
    playbackHighlighted.clear();
    unseenClips.clear();
    trackEngines.clear();
    videoLaneChanged();
}

void TimelineScene::addLinkBar(QGraphicsItem* bar)
{
    bar->setParentItem(linkLayer);
    if (auto* pixels = dynamic_cast<PixelSizeItem*>(bar))
        pixels->fitToView();
}

QString TimelineScene::elidedTipText(const QString& text, const QFont& font) const
{
    // A new font, or more texts than a project holds names, starts the kept ones anew.
    if (font != tipFont || tipTexts.size() >= 4096) {
        tipTexts.clear();
        tipFont = font;
    }
    const auto found = tipTexts.constFind(text);
    if (found != tipTexts.cend())
        return found.value();
    return tipTexts.insert(text, QFontMetrics(font).elidedText(text, Qt::ElideRight, 500)).value();
}

void TimelineScene::dropLinkBars(QList<QSharedPointer<QGraphicsItem>> bars)
{
    // Many bars are let go of in the link layer's own order, picked out of its list as it comes, where ranking them
    // and sorting them on the ranks cost a delete of every clip more than the rest; any the layer does not list go
    // last, in the order they came. A few are let go of as they come: ordering them would cost more than it saves.
    if (bars.size() > 32) {
        std::unordered_map<const QGraphicsItem*, int> unlisted; // a bar and its place in `bars`
        unlisted.reserve(std::size_t(bars.size()));
        for (int i = 0; i < bars.size(); ++i)
            unlisted.emplace(bars[i].data(), i);
        QList<QSharedPointer<QGraphicsItem>> ordered;
        ordered.reserve(bars.size());
        for (QGraphicsItem* bar : linkLayer->childItems()) {
            const auto found = unlisted.find(bar);
            if (found == unlisted.end())
                continue;
            ordered.append(bars[found->second]);
            unlisted.erase(found);
        }
        for (const QSharedPointer<QGraphicsItem>& bar : qAsConst(bars)) {
            if (unlisted.erase(bar.data()))
                ordered.append(bar);
        }
        bars = std::move(ordered);
    }
    while (!bars.isEmpty())
        bars.removeFirst();
}

void TimelineScene::deleteClipItems(std::vector<ClipItem*> gone)
{
    // The scene lists its top-level items in the order in which they came, sorted by depth when it draws: its own
    // order, from the bottom up, is that one. The items are picked out of that list as it comes: no sort.
    if (gone.size() > 32) {
        std::unordered_set<const QGraphicsItem*> unlisted(gone.cbegin(), gone.cend());
        std::vector<ClipItem*> listed;
        listed.reserve(gone.size());
        for (QGraphicsItem* item : items(Qt::AscendingOrder)) {
            if (unlisted.erase(item))
                listed.push_back(static_cast<ClipItem*>(item));
        }
        // Any the scene does not list go first, in the order they came.
        std::vector<ClipItem*> ordered;
        ordered.reserve(gone.size());
        std::copy_if(gone.cbegin(), gone.cend(), std::back_inserter(ordered),
            [&unlisted](ClipItem* item) { return unlisted.count(item) != 0; });
        ordered.insert(ordered.end(), listed.cbegin(), listed.cend());
        gone = std::move(ordered);
    }
    // Deleted in the scene, not taken out first: the scene's index then lets go of them all in one pass.
    for (ClipItem* item : gone)
        delete item;
}

const Timeline::Object* TimelineScene::timeline() const
{
    const auto& known = Message::View<Timeline::Object>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

void TimelineScene::setTimeline(const Timeline::Object* shown)
{
    if (const Timeline::Object* current = timeline())
        timelineForget(current);
    if (shown)
        timelineObserve(shown);
}

const TimelineStyle* TimelineScene::timelineStyle() const
{
    return qobject_cast<TimelineStyle*>(view);
}

void TimelineScene::timelineAdded(const Timeline::Object*)
{
    for (Timeline::TrackType track : { Timeline::VideoTrack, Timeline::VideoAudioTrack, Timeline::LinkedAudioTrack,
             Timeline::FreeAudioTrack, Timeline::TitleTrack })
        createTape(track);
    rescale();
}

void TimelineScene::timelineRemoved(const Timeline::Object*)
{
    for (Timeline::TrackType track : trackEngines.keys())
        destroyTape(track);
    rescale();
}

StickyLine* TimelineScene::createTape(Timeline::TrackType track)
{
    if (track < 1 || track > 5)
        return nullptr;
    StickyLine* tape = nullptr;
    switch (track) {
    case Timeline::VideoTrack:
        tape = new VideoTape(this, Timeline::VideoTrack | Timeline::TitleTrack, track, this);
        break;
    case Timeline::VideoAudioTrack:
        // The own audio of the video clips: audio clips placed on this track.
        tape = new TapeItem<StickyLockedLine>(
            this,
            [](const ClipItem* item) {
                return item->clip() && item->clip()->type == Timeline::VideoAudioTrack
                    && item->timing().track == Timeline::VideoAudioTrack;
            },
            track, this);
        break;
    case Timeline::TitleTrack:
        tape = new MultiTape(this, Timeline::TitleTrack, track, this);
        break;
    default:
        tape = new MultiTape(this, Timeline::VideoAudioTrack, track, this);
        break;
    }
    const bool multiLevel
        = track == Timeline::LinkedAudioTrack || track == Timeline::TitleTrack || track == Timeline::FreeAudioTrack;
    if (multiLevel)
        tape->setHeightTracking(true);
    if (track == Timeline::VideoTrack)
        links->setMasterStickyLine(tape);
    else
        links->addStickyLine(tape, track == Timeline::FreeAudioTrack);
    if (track == Timeline::TitleTrack)
        tape->setVerticalDirection(StickyLine::Up);

    TrackHeaderItem* header = TrackHeaderItem::create(track);
    addItem(header);
    auto* indicator = new TapeIndicator(nullptr);
    addItem(indicator);
    mover->connectStickyLine(tape);
    trackEngines.insert(track, TrackEngine { header, tape, indicator });
    videoLaneChanged();

    if (multiLevel) {
        // The header of a multi-level lane measures its base height plus the height of the lane's levels.
        const qreal baseHeight = header->boundingRect().height();
        connect(tape, &StickyLine::heightChanged, tape, [this, header, baseHeight](double height) {
            header->resize(QSizeF(header->boundingRect().width(), baseHeight + height));
            rescale();
        });
    }
    rescale();
    return tape;
}

void TimelineScene::destroyTape(Timeline::TrackType track)
{
    const auto found = trackEngines.find(track);
    if (found == trackEngines.end())
        return;
    const TrackEngine engine = found.value();
    links->removeStickyLine(engine.tape);
    trackEngines.erase(found);
    videoLaneChanged();
    mover->disconnectStickyLine(engine.tape);
    delete engine.header;
    delete engine.tape;
    delete engine.indicator;
}

TimelineScene::TrackEngine TimelineScene::trackInfo(Timeline::TrackType track) const
{
    return trackEngines.value(track);
}

Timeline::TrackType TimelineScene::tapeTrack(const StickyLine* line) const
{
    for (auto engine = trackEngines.begin(); engine != trackEngines.end(); ++engine) {
        if (engine.value().tape == line)
            return engine.key();
    }
    return Timeline::NoTrack;
}

bool TimelineScene::editInProgress() const
{
    return (resizer && resizer->resizeInProgress()) || (mover && mover->dragInProgress());
}

LineLinksSynchronizer* TimelineScene::linksSynchronizer() const
{
    return links;
}

void TimelineScene::retranslate()
{
    retranslateActions();
    updateTrackHeaders();
    updateInvitationItem();
    for (ClipItem* item : qAsConst(clipItems))
        item->updateContent();
}

void TimelineScene::updateTrackHeaders()
{
    // The tracks that hold a clip, in one walk of the clips that ends once every lane's track is found: ordering each
    // track's clips to ask whether there were any cost every edit of a large timeline five sorts of its clips.
    std::set<Timeline::TrackType> used;
    if (const Timeline::Object* shown = timeline()) {
        for (const auto& entry : shown->clips) {
            if (trackEngines.contains(entry.second.track) && used.insert(entry.second.track).second
                && int(used.size()) == trackEngines.size())
                break;
        }
    }
    for (auto engine = trackEngines.begin(); engine != trackEngines.end(); ++engine) {
        TrackHeaderItem* header = engine.value().header;
        header->enableTrackSelection(used.count(engine.key()) != 0);
        QString description;
        switch (engine.key()) {
        case 1:
            description = QCoreApplication::translate("TimelineScene",
                "This track contains your videos and photos, as well as the transitions between them.");
            break;
        case 3:
            description = QCoreApplication::translate("TimelineScene",
                "Audio on this track is attached to a video clip and will stay in sync with the video track.");
            break;
        case 4:
            description = QCoreApplication::translate("TimelineScene",
                "Text titles are attached to a video clip and will stay in sync with the video track. ");
            break;
        case 5:
            description = QCoreApplication::translate("TimelineScene",
                "Audio on this track will play independent of the video. Use this track for background music.");
            break;
        default:
            break;
        }
        header->setToolTip(description);
    }
}

bool TimelineScene::videoTrackHasClips() const
{
    // The first video clip answers: the track's ordered timings would be built for every clip of the track.
    const Timeline::Object* shown = timeline();
    return shown && std::any_of(shown->clips.begin(), shown->clips.end(), [](const auto& entry) {
        return entry.second.track == Timeline::VideoTrack;
    });
}

#include "moc_TimelineScene.cpp"
