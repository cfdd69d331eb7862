// TitleOverlayProvider: turns titles into graphics items: for rendering, a preset's script places its items in a scene
// with their animations and visibility, all driven by the scene's time line; for editing, one editable item per title
// item. Item transforms are given in a 1280 x 720 frame and rescaled to the scene's size. Answers and sends no message.
//
// A process-wide singleton holding two tables built once at construction and only read afterwards: the title scripts
// by id and the standard animation roles by name. Calls may therefore come from any thread; every object a call
// creates lives in the calling thread, like the scene it goes into (the overlay's render thread, or the GUI thread for
// the title editors). Title animations never run on timers: their times are set from the time line.
#pragma once

#include "Overlay/Preset.h"

#include <QMap>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractAnimation;
class QGraphicsObject;
class QGraphicsScene;
class QTimeLine;
class TitleItem;
class TitleSvgItem;

namespace Korrin {
namespace Util {
class TimelineAnimationWrapper;
}
} // namespace Korrin

class TitleOverlayProvider
{
public:
    // What scripts and roles are given: the item's range on the time line's axis, in milliseconds, the speed factor
    // of its animation, and the time line (not owned) whose current time is the time in milliseconds.
    struct SceneTiming
    {
        int start = 0;
        int end = 0;
        double speed = 1.0;
        const QTimeLine* timeline = nullptr;
    };

    using Script = std::function<void(const Overlay::Preset&, const SceneTiming&, QGraphicsScene*)>;
    using Role = std::function<QAbstractAnimation*(QGraphicsObject*, const SceneTiming&)>;

    struct ScriptDescription
    {
        ScriptDescription(Script function, const QStringList& roles);

        Script script;
        QStringList roles; // what the script declares; only reported
    };

    static TitleOverlayProvider& instance();

    QStringList scripts() const;
    QString scriptLocalized(const QString& id) const;
    QStringList availableScriptRoles(const QString& id) const;
    QString scriptRoleLocalized(const QString& role) const;
    QStringList standardRoles() const;
    QString standardRoleLocalized(const QString& role) const;

    // Draws the preset into the scene over [start, end] of the time line. An unknown or empty script id runs "Empty";
    // a speed that is not a finite number above 0 plays at 1.
    void createOverlayPreset(
        const Overlay::Preset& preset, int start, int end, const QTimeLine* timeline, QGraphicsScene* scene) const;

    // A new item for a scene of `size`, not yet in a scene; null for an item that is neither text nor SVG.
    QGraphicsObject* createGraphicsItem(const Overlay::Item& item, QSizeF size, const SceneTiming& timing) const;
    // Builds the item into the scene, animates it by its role and shows it only over [start, end).
    QGraphicsObject* addTimedItem(const Overlay::Item& item, const SceneTiming& timing, QGraphicsScene* scene) const;
    // Attaches the animation of the item's role; null when the item gets none.
    Korrin::Util::TimelineAnimationWrapper* createStandardRole(
        QGraphicsObject* item, const Overlay::Item& overlayItem, const SceneTiming& timing) const;

    // Editable items, owned by the caller.
    TitleItem* createEditItem(const Overlay::Item& item, const QSizeF& size) const;
    TitleSvgItem* createEditItemSvg(const Overlay::Item& item, const QSizeF& size, int duration) const;

private:
    TitleOverlayProvider();
    TitleOverlayProvider(const TitleOverlayProvider&) = delete;
    TitleOverlayProvider& operator=(const TitleOverlayProvider&) = delete;

    QMap<QString, ScriptDescription> m_scripts;
    QMap<QString, Role> m_roles;
};
