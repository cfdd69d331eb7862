/*
 * Builds the graphics items of titles, for playback and for the editors. createOverlayPreset picks
 * a script from the table and hands it the preset; the script calls back into this class for the
 * items it wants. addTimedItem then works in a fixed order: build and place the item, add it to
 * the scene, attach its role's animation, attach its visibility switch. A role function reached
 * that way therefore receives an item that already has its transform and its scene.
 */
#include "logic/Overlay/TitleOverlayProvider.h"

#include "logic/Overlay/StandardRoles.h"
#include "logic/Overlay/TitleScripts.h"
#include "logic/Overlay/TitleTime.h"

#include "KQt/Scene/SceneUtilities.h"
#include "KQt/Scene/TitleItem.h"
#include "KQt/Scene/TitleSvgItem.h"
#include "Korrin/Util/EditAll.h"
#include "Korrin/Util/RelativeTimeMediator.h"
#include "Korrin/Util/StringConversions.h"
#include "Korrin/Util/TimelineAnimationWrapper.h"

#include <glog/logging.h>

#include <QGraphicsScene>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeLine>

using Korrin::Util::Utf8ToQString;

namespace {

const QSizeF titleFrame(1280, 720);

// The item's own transform followed by the fit of the title frame into the scene.
QTransform placement(const Overlay::Item& item, const QSizeF& size)
{
    // Qt multiplies transforms from left to right, so the item's own transform acts first, in
    // frame units, and the fit second. In a 1920 x 1080 scene a move to (640, 360) ends at (960,
    // 540); the reverse order would leave the move unscaled.
    QTransform t = item.transform.toQTransform();
    if (!qFuzzyCompare(size.width(), titleFrame.width()) || !qFuzzyCompare(size.height(), titleFrame.height()))
        t = t * RescaleTransform(titleFrame, size);
    return t;
}

} // namespace

TitleOverlayProvider::ScriptDescription::ScriptDescription(Script function, const QStringList& roles)
    : script(std::move(function))
    , roles(roles)
{ }

TitleOverlayProvider& TitleOverlayProvider::instance()
{
    static TitleOverlayProvider provider; // built once, safe against concurrent first calls
    return provider;
}

// The script table gets this object while it is still being built: m_scripts is filled before
// m_roles. That works because the table function only stores the pointer for later calls; it must
// not call the provider itself.
TitleOverlayProvider::TitleOverlayProvider()
    : m_scripts(TitleScripts::table(*this))
    , m_roles(StandardRoles::table())
{ }

QStringList TitleOverlayProvider::scripts() const
{
    // QMap keeps its keys sorted, so the ids come in ascending order, not in the order of
    // insertion.
    return m_scripts.keys();
}

QString TitleOverlayProvider::scriptLocalized(const QString& id) const
{
    return id;
}

QStringList TitleOverlayProvider::availableScriptRoles(const QString& id) const
{
    const auto found = m_scripts.constFind(id);
    // An unknown id and a script that declares no roles both give an empty list, so callers cannot
    // tell them apart here.
    return found == m_scripts.constEnd() ? QStringList() : found->roles;
}

QString TitleOverlayProvider::scriptRoleLocalized(const QString& role) const
{
    return role;
}

QStringList TitleOverlayProvider::standardRoles() const
{
    return m_roles.keys();
}

QString TitleOverlayProvider::standardRoleLocalized(const QString& role) const
{
    return role;
}

void TitleOverlayProvider::createOverlayPreset(
    const Overlay::Preset& preset, int start, int end, const QTimeLine* timeline, QGraphicsScene* scene) const
{
    if (!scene || !timeline) {
        LOG(ERROR) << "A title needs a scene and a time line to be drawn into; nothing drawn";
        return;
    }
    auto found = m_scripts.constFind(Utf8ToQString(preset.scriptId));
    // The fallback is dereferenced below without a further check, so the table must keep its
    // "Empty" entry.
    if (found == m_scripts.constEnd())
        found = m_scripts.constFind(QStringLiteral("Empty"));
    if (!TitleTime::isValidSpeed(preset.scriptSpeed))
        LOG(WARNING) << "Title script \"" << preset.scriptId << "\" has the speed " << preset.scriptSpeed
                     << ", which is not a number above 0; it plays at 1";
    // The speed is made valid once here, so a script started this way can multiply or divide by
    // it. The range is passed on as given, even when end lies before start.
    const SceneTiming timing { start, end, TitleTime::validSpeed(preset.scriptSpeed), timeline };
    found->script(preset, timing, scene);
}

QGraphicsObject* TitleOverlayProvider::createGraphicsItem(
    const Overlay::Item& item, QSizeF size, const SceneTiming& timing) const
{
    if (item.type == Overlay::Item::PICTURE) {
        // The duration is the plain range length, 5000 for a range of 2000 to 7000. The speed is
        // not divided into it, because the item gets the speed separately on the next line.
        TitleSvgItem* svg = createEditItemSvg(item, size, TitleTime::rangeLength(timing));
        svg->setAnimationSpeed(TitleTime::validSpeed(timing.speed));
        auto* mediator = new Korrin::Util::RelativeTimeMediator(timing.timeline, svg);
        QObject::connect(
            mediator, &Korrin::Util::RelativeTimeMediator::timeChanged, svg, &TitleSvgItem::setCurrentTime);
        // The range is set after the connection is made, since setting it reports the current time
        // at once. In the other order the picture would miss that first report and wait for the
        // next move of the time line.
        mediator->setRelativeRange(timing.start, timing.end); // the item's time 0 is the range's start
        return svg;
    }
    // A text item takes nothing from the timing: its movement and visibility are attached by the
    // caller.
    if (item.type == Overlay::Item::TEXT)
        return createEditItem(item, size);
    LOG(WARNING) << "A title item of type " << item.type << " is neither text nor a picture; it is not drawn";
    return nullptr;
}

QGraphicsObject* TitleOverlayProvider::addTimedItem(
    const Overlay::Item& item, const SceneTiming& timing, QGraphicsScene* scene) const
{
    if (!scene)
        return nullptr;
    QGraphicsObject* gi = createGraphicsItem(item, scene->sceneRect().size(), timing);
    if (!gi)
        return nullptr;
    // From here on the scene owns the item; the pointer returned to the caller is for further use
    // only.
    scene->addItem(gi);
    // The result may be ignored: an item whose role is empty or unknown simply gets no animation
    // and is still shown over its range.
    createStandardRole(gi, item, timing);
    TitleTime::showOnlyDuring(gi, timing.start, timing.end, timing.timeline);
    return gi;
}

Korrin::Util::TimelineAnimationWrapper* TitleOverlayProvider::createStandardRole(
    QGraphicsObject* item, const Overlay::Item& overlayItem, const SceneTiming& timing) const
{
    const auto role = m_roles.constFind(Utf8ToQString(overlayItem.scriptRole));
    if (role == m_roles.constEnd() || !item)
        return nullptr;
    QAbstractAnimation* animation = (*role)(item, timing);
    if (!animation)
        return nullptr;
    return TitleTime::driveByTimeLine(animation, item, timing.start, timing.end, timing.timeline);
}

TitleItem* TitleOverlayProvider::createEditItem(const Overlay::Item& item, const QSizeF& size) const
{
    auto* ti = new TitleItem(size, nullptr, nullptr);
    QTextDocument* document = ti->document();
    const QFont font = ti->currentCharFormat().font();
    // Set before the HTML is loaded, so that text which names no font of its own uses the item's
    // font.
    if (font != document->defaultFont())
        document->setDefaultFont(font);
    ti->setHtml(Utf8ToQString(item.text));
    // The width decides where lines wrap and so how tall the text is. It has to be set before the
    // bounds are measured, or the centre below would be that of another layout.
    ti->setTextWidth(item.textWidth);
    const QRectF bounds = ti->boundingRect();
    // The origin serves rotation and scale set through the item's own properties. Qt does not
    // apply it to the matrix given to setTransform, which stays relative to the item's (0, 0).
    ti->setTransformOriginPoint(bounds.topLeft() + QPointF(bounds.width() / 2, bounds.height() / 2));
    // Every character takes the outline and keeps the rest of its format. A width of 0 gives a transparent pen: no
    // outline shows.
    QTextCharFormat outline;
    outline.setTextOutline(item.outline.toQPen());
    // Must follow setHtml, which replaces the document's content together with its character
    // formats.
    Korrin::Util::EditAll(document, [&outline](QTextCursor& cursor) { cursor.mergeCharFormat(outline); });
    ti->setTransform(placement(item, size));
    return ti;
}

TitleSvgItem* TitleOverlayProvider::createEditItemSvg(const Overlay::Item& item, const QSizeF& size, int duration) const
{
    auto* svg = new TitleSvgItem(Utf8ToQString(item.text));
    const QRectF bounds = svg->boundingRect();
    svg->setTransformOriginPoint(bounds.topLeft() + QPointF(bounds.width() / 2, bounds.height() / 2));
    svg->setLineParams(item.outline.toQPen());
    // setFlags replaces the whole set, so clipping is the one flag left on; the item is neither
    // movable nor selectable unless a caller adds those flags.
    svg->setFlags(QGraphicsItem::ItemClipsToShape);
    svg->setCacheMode(QGraphicsItem::NoCache);
    svg->setZValue(0);
    svg->setDuration(duration);
    svg->setTransform(placement(item, size));
    return svg;
}
