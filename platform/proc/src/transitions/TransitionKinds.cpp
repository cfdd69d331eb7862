// The table of the transition kinds: each record class with its renderer.
#include "TransitionRenderer.h"

#include "Korrin/Proc/SettingsEffectTransitions.h"
#include "Korrin/Proc/SettingsTransitions.h"

#include <stdexcept>
#include <vector>

namespace Korrin {
namespace Proc {

namespace {

// Has the signature of TransitionKind::make, so its instantiation for a record class can sit in
// the table as a plain function pointer.
template <class Record> std::unique_ptr<TransitionRenderer> Make(const Settings* record)
{
    // Null must be handled before the cast, which would also give null and lead to the error text
    // reading the class id through a null record.
    if (!record)
        return MakeTransitionRenderer(Record {});
    const Record* typed = dynamic_cast<const Record*>(record);
    if (!typed)
        throw std::invalid_argument(
            "Transition " + Record::CLASS_ID + ": unsupported settings " + record->GetClassId());
    // The record type selects the specialisation; a table entry whose record has none fails at
    // link time, not when a transition is rendered.
    return MakeTransitionRenderer(*typed);
}

template <class Record> TransitionKind Kind()
{
    // The kind refers to the record's static id string and doesn't copy it.
    return TransitionKind { Record::CLASS_ID, &Make<Record> };
}

// Every kind, once.
const std::vector<TransitionKind>& KindTable()
{
    // Built on the first call and constant afterwards, so pointers to its entries stay valid, as
    // the video effect needs for the kind it holds by reference.
    static const std::vector<TransitionKind> kinds = {
        Kind<SettingsTransitionFadeInFadeOut>(),
        Kind<SettingsTransitionCrossfade>(),
        Kind<SettingsTransitionKenBurns>(),
        Kind<SettingsTransitionBlur>(),
        Kind<SettingsTransitionOrigamiPleats>(),
        Kind<SettingsTransitionOrigamiValley>(),
        Kind<SettingsTransitionOrigamiFlips>(),
        Kind<SettingsTransitionSmear>(),
        Kind<SettingsEffectBarnDoor>(),
        Kind<SettingsEffectCircle>(),
        Kind<SettingsEffectSlidingDoor>(),
        Kind<SettingsEffectSlide>(),
        Kind<SettingsEffectRadial>(),
        Kind<SettingsEffectDirectCrossFade>(),
        Kind<SettingsEffectWipe>(),
        Kind<SettingsEffectMatrix>(),
        Kind<SettingsEffectRipple>(),
        Kind<SettingsEffectSnake>(),
        Kind<SettingsTransitionZoom>(),
        Kind<SettingsTransitionScale>(),
        Kind<SettingsTransitionBlinds>(),
        Kind<SettingsTransitionPush>(),
        Kind<SettingsTransitionLens>(),
        Kind<SettingsTransitionSpiral>(),
        Kind<SettingsTransitionDisintegrate>(),
        Kind<SettingsTransitionShatter>(),
        Kind<SettingsTransitionRippleSmooth>(),
        Kind<SettingsTransitionPinwheel>(),
        Kind<SettingsTransitionWaterbrush>(),
        Kind<SettingsTransitionRoll>(),
        Kind<SettingsTransitionTwist>(),
        Kind<SettingsTransitionPageturn>(),
    };
    return kinds;
}

} // namespace

// A linear search by exact, case-sensitive match; an unknown or empty-handed search ends in null,
// which callers must check before use.
const TransitionKind* FindTransitionKind(const std::string& classId)
{
    for (const TransitionKind& kind : KindTable())
        if (kind.classId == classId)
            return &kind;
    return nullptr;
}

// Returns copies of the ids, so a caller may change or sort the list without touching the table.
std::vector<std::string> TransitionClassIds()
{
    std::vector<std::string> ids;
    for (const TransitionKind& kind : KindTable())
        ids.push_back(kind.classId);
    return ids;
}

} // namespace Proc
} // namespace Korrin
