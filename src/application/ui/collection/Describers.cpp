/*
 * Looks up the display texts of title presets and transitions through two shared templates, which
 * need only the item's tag and description members.
 */
#include "Describers.h"

#include "Overlay/Preset.h"
#include "Transition/Object.h"
#include "Translator/Translator.h"

namespace {

template <class T> QString nameOf(const T* item)
{
    // The pointer is tested before the tag is read, so a caller may pass null.
    return item ? Translator::translate(item->tag) : QString();
}

template <class T> QString descriptionOf(const T* item)
{
    return item ? Translator::translate(item->description) : QString();
}

} // namespace

QString TitleDescriber::descName(const Overlay::Preset* preset)
{
    return nameOf(preset);
}

QString TitleDescriber::descDescription(const Overlay::Preset* preset)
{
    return descriptionOf(preset);
}

QString TransitionDescriber::descName(const Transition::Object* transition)
{
    return nameOf(transition);
}

QString TransitionDescriber::descDescription(const Transition::Object* transition)
{
    return descriptionOf(transition);
}
