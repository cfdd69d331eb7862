/*
 * Both states of a clip are kept as copies, and what they point to is kept as archives.
 * Transitions and overlays are filed under the address the object had at creation, used here as a
 * key and not followed again; effects are kept by their order. undo and redo differ just in which
 * copy and which effect list they pass to controller.clip.
 */
#include "logic/State/ClipCommand.h"

#include "serialize/Bundle.h"
#include "serialize/ObjectStorage.h"

namespace State {

template <class T> T* restoreObject(const QByteArray& archive)
{
    // dumpObject writes null as an empty archive, so null comes back as null.
    if (archive.isEmpty())
        return nullptr;
    Serialize::ObjectStorage storage;
    const QMap<QString, QByteArray> images;
    return ReadBundleAs<T>(archive, images, storage);
}

template Transition::Object* restoreObject<Transition::Object>(const QByteArray&);
template Overlay::Preset* restoreObject<Overlay::Preset>(const QByteArray&);
template Effect::Object* restoreObject<Effect::Object>(const QByteArray&);

Controller::ClipCommand::ClipCommand(Controller& controller, const Timeline::Object* timeline, qint64 clipId,
    const Timeline::Clip* before, const Timeline::Clip* after)
    : QUndoCommand(controller.scheduledCommand(timeline))
    , controller(controller)
    , clipId(clipId)
    , before(*before)
    , after(*after)
{
    // The dumps read the copies made above, so they have to follow the initializers.
    dumpTransitions();
    dumpOverlays();
    dumpEffects();
}

QByteArray Controller::ClipCommand::dumpObject(const Serialize::ISerializable* object)
{
    QByteArray archive;
    if (object) {
        QMap<QString, QByteArray> images;
        WriteBundle(archive, images, object);
    }
    return archive;
}

void Controller::ClipCommand::dumpTransitions()
{
    transitions.insert(before.transition, dumpObject(before.transition));
    // If the transition did not change, this replaces the entry just made under the same key. A
    // null transition gives a null key with an empty archive.
    transitions.insert(after.transition, dumpObject(after.transition));
}

void Controller::ClipCommand::dumpOverlays()
{
    overlays.insert(before.overlay, dumpObject(before.overlay));
    overlays.insert(after.overlay, dumpObject(after.overlay));
}

void Controller::ClipCommand::dumpEffects()
{
    // WriteBundle needs somewhere to put pictures; they are dropped with this local.
    QMap<QString, QByteArray> images;
    for (const Effect::Object* effect : before.effects) {
        QByteArray archive;
        WriteBundle(archive, images, effect);
        effectsBefore << archive;
    }
    for (const Effect::Object* effect : after.effects) {
        QByteArray archive;
        WriteBundle(archive, images, effect);
        effectsAfter << archive;
    }
}

void Controller::ClipCommand::undo()
{
    controller.clip(clipId, before, transitions, overlays, effectsBefore);
}

void Controller::ClipCommand::redo()
{
    controller.clip(clipId, after, transitions, overlays, effectsAfter);
}

} // namespace State
