// The describers of collection items: the display name and the description of a transition or a title preset, both
// translations of the item's keys in the model's catalogue. An empty text for no item.
#pragma once

#include <QString>

namespace Overlay {
class Preset;
}
namespace Transition {
class Object;
}

class TitleDescriber
{
public:
    static QString descName(const Overlay::Preset* preset);
    static QString descDescription(const Overlay::Preset* preset);
};

class TransitionDescriber
{
public:
    static QString descName(const Transition::Object* transition);
    static QString descDescription(const Transition::Object* transition);
};
