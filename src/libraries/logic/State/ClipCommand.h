// State::Controller::ClipCommand: the undo command of a change of one clip's own properties (angle, volume,
// transition, title preset, effects). It keeps full copies of the clip before and after, and archives of the attached
// objects written once at creation; undo and redo read fresh objects back and apply them to the live clip found by its
// remembered id. A child of the timeline's pending step; it holds no reference on the clip's record.
#pragma once

#include "logic/State/Controller.h"

#include <QUndoCommand>

namespace State {

// A new object read from an in-memory archive without pictures; null for an empty or unreadable archive.
template <class T> T* restoreObject(const QByteArray& archive);

class Controller::ClipCommand : public QUndoCommand
{
public:
    ClipCommand(Controller& controller, const Timeline::Object* timeline, qint64 clipId, const Timeline::Clip* before,
        const Timeline::Clip* after);

    void undo() override;
    void redo() override;

    // The archive of the object, empty for null; its pictures are not kept.
    static QByteArray dumpObject(const Serialize::ISerializable* object);

private:
    void dumpTransitions();
    void dumpOverlays();
    void dumpEffects();

    Controller& controller;
    qint64 clipId;
    Timeline::Clip before;
    Timeline::Clip after;
    QMap<const void*, QByteArray> transitions;
    QMap<const void*, QByteArray> overlays;
    QList<QByteArray> effectsBefore;
    QList<QByteArray> effectsAfter;
};

} // namespace State
