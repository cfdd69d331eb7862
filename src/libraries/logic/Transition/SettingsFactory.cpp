/*
 * Answers requests for the settings of a transition by building the Korrin::Proc record that
 * matches its kind. A request enters at notify, recordFor picks the kind from the type id,
 * recordAs checks that the object really is of that class, and the matching recordOf overload
 * copies the parameters into a new record. The record travels back in a notification. A null
 * object, an unknown id or a mismatched class ends the path without a reply. The factory keeps no
 * state between requests.
 */
#include "logic/Transition/SettingsFactory.h"

#include "logic/Transition/Kinds.h"

#include "Korrin/Proc/SettingsEffectTransitions.h"
#include "Korrin/Proc/SettingsTransitions.h"

#include <glog/logging.h>

#include <memory>

namespace Transition {

namespace {

namespace Proc = Korrin::Proc;

// The record of each kind, filled in the order the records expect. Enumerations take the parameter's 32-bit value.
template <class Enum, class Value> Enum as(Value value)
{
    // The cast checks no range and compares no names: a value of 2 becomes whatever enumerator of
    // the record equals 2. The numbering of a kind's parameter therefore has to agree with that of
    // the record's enumeration.
    return static_cast<Enum>(value);
}

// Each recordOf overload returns a record made with new, and the caller has to take ownership,
// which notify does with a unique_ptr. This kind has no parameters to copy, so its record keeps
// the values its constructor gives it.
Proc::Settings* recordOf(const FadeInFadeOut&)
{
    return new Proc::SettingsTransitionFadeInFadeOut;
}

Proc::Settings* recordOf(const Crossfade&)
{
    return new Proc::SettingsTransitionCrossfade;
}

// Only the direction needs a conversion to the record's own enumeration; fade and zoom are handed
// over as they are.
Proc::Settings* recordOf(const KenBurns& kind)
{
    auto* record = new Proc::SettingsTransitionKenBurns;
    record->SetDirection(as<Proc::SettingsTransitionKenBurns::Direction>(kind.direction));
    record->SetFade(kind.fade);
    record->SetZoom(kind.zoom);
    return record;
}

// The type is assigned to a data member here, where most other records take their values through
// setters.
Proc::Settings* recordOf(const Blur& kind)
{
    auto* record = new Proc::SettingsTransitionBlur;
    record->blurType = as<Proc::SettingsTransitionBlur::BlurType>(kind.blurType);
    return record;
}

Proc::Settings* recordOf(const OrigamiPleats& kind)
{
    auto* record = new Proc::SettingsTransitionOrigamiPleats;
    record->SetDir(as<Proc::SettingsTransitionOrigamiPleats::Direction>(kind.direction));
    record->SetNum(kind.num);
    return record;
}

Proc::Settings* recordOf(const OrigamiValley&)
{
    return new Proc::SettingsTransitionOrigamiValley;
}

Proc::Settings* recordOf(const OrigamiFlips& kind)
{
    auto* record = new Proc::SettingsTransitionOrigamiFlips;
    record->SetNum(kind.num); // the flaps have no direction
    return record;
}

Proc::Settings* recordOf(const Smear& kind)
{
    auto* record = new Proc::SettingsTransitionSmear;
    record->SetDirection(as<Proc::SettingsTransitionSmear::Direction>(kind.direction));
    return record;
}

// The kinds whose record takes nothing but its direction, as a member.
template <class Record, class Kind> Proc::Settings* directed(const Kind& kind)
{
    // Record cannot be deduced from the argument, so the caller names it and the compiler deduces
    // Kind. One body serves several kinds because each such record has a nested Direction type and
    // a direction member.
    auto* record = new Record;
    record->direction = as<typename Record::Direction>(kind.direction);
    return record;
}

Proc::Settings* recordOf(const BarnDoor& kind)
{
    return directed<Proc::SettingsEffectBarnDoor>(kind);
}

Proc::Settings* recordOf(const Circle& kind)
{
    return directed<Proc::SettingsEffectCircle>(kind);
}

Proc::Settings* recordOf(const SlidingDoor& kind)
{
    return directed<Proc::SettingsEffectSlidingDoor>(kind);
}

Proc::Settings* recordOf(const Slide& kind)
{
    return directed<Proc::SettingsEffectSlide>(kind);
}

Proc::Settings* recordOf(const Radial& kind)
{
    return directed<Proc::SettingsEffectRadial>(kind);
}

// Has a smooth part besides the direction, so the directed template would leave one parameter
// uncopied.
Proc::Settings* recordOf(const DirectCrossFade& kind)
{
    auto* record = new Proc::SettingsEffectDirectCrossFade;
    record->direction = as<Proc::SettingsEffectDirectCrossFade::Direction>(kind.direction);
    record->SetSmoothPart(kind.smoothPart);
    return record;
}

// Written out for the same reason: the smooth width has to be copied along with the direction.
Proc::Settings* recordOf(const Wipe& kind)
{
    auto* record = new Proc::SettingsEffectWipe;
    record->direction = as<Proc::SettingsEffectWipe::Direction>(kind.direction);
    record->SetSmoothWidth(kind.smoothWidth);
    return record;
}

Proc::Settings* recordOf(const Matrix& kind)
{
    auto* record = new Proc::SettingsEffectMatrix;
    record->SetBlockCount(kind.blockCount);
    record->SetSmoothness(kind.smoothness);
    return record;
}

// The centre takes two steps: its value becomes a RelativePoint::Centers enumerator, and the
// RelativePoint built from that is what SetPoint receives. The mode is converted too, while the
// amplitude mode is passed on unconverted.
Proc::Settings* recordOf(const Ripple& kind)
{
    auto* record = new Proc::SettingsEffectRipple;
    record->SetAmplitude(kind.amplitude);
    record->SetAmpMode(kind.ampMode);
    record->SetPeriod(kind.period);
    record->SetWaveCount(kind.waveCount);
    record->SetPoint(Proc::RelativePoint(as<Proc::RelativePoint::Centers>(kind.center)));
    record->SetMode(as<Proc::SettingsEffectRipple::Modes>(kind.mode));
    return record;
}

Proc::Settings* recordOf(const Snake& kind)
{
    auto* record = new Proc::SettingsEffectSnake;
    record->SetThickness(kind.thickness);
    record->SetSmoothness(kind.smoothness);
    return record;
}

// The kinds whose record takes nothing but its type, from the kind's mode.
template <class Record, class Kind> Proc::Settings* typed(const Kind& kind)
{
    // Differs from directed in both ends: it reads the kind's mode, not a direction, and stores it
    // through SetType, not in a member.
    auto* record = new Record;
    record->SetType(as<typename Record::Type>(kind.mode));
    return record;
}

Proc::Settings* recordOf(const Zoom& kind)
{
    return typed<Proc::SettingsTransitionZoom>(kind);
}

Proc::Settings* recordOf(const Scale& kind)
{
    return typed<Proc::SettingsTransitionScale>(kind);
}

Proc::Settings* recordOf(const Blinds& kind)
{
    return typed<Proc::SettingsTransitionBlinds>(kind);
}

// The kind calls its parameter mode, but the record takes it as a Direction through SetDir, so the
// typed template does not fit.
Proc::Settings* recordOf(const Push& kind)
{
    auto* record = new Proc::SettingsTransitionPush;
    record->SetDir(as<Proc::SettingsTransitionPush::Direction>(kind.mode));
    return record;
}

Proc::Settings* recordOf(const Lens& kind)
{
    return typed<Proc::SettingsTransitionLens>(kind);
}

Proc::Settings* recordOf(const Spiral& kind)
{
    return typed<Proc::SettingsTransitionSpiral>(kind);
}

// The kind's size goes to the record's SetNum, as it does for Shatter below.
Proc::Settings* recordOf(const Disintegrate& kind)
{
    auto* record = new Proc::SettingsTransitionDisintegrate;
    record->SetNum(kind.size);
    return record;
}

Proc::Settings* recordOf(const Shatter& kind)
{
    auto* record = new Proc::SettingsTransitionShatter;
    record->SetNum(kind.size);
    record->SetDir(as<Proc::SettingsTransitionShatter::Direction>(kind.dir));
    return record;
}

// A separate kind from Ripple, with its own record that takes a frequency and an amplitude only.
Proc::Settings* recordOf(const RippleSmooth& kind)
{
    auto* record = new Proc::SettingsTransitionRippleSmooth;
    record->SetFreq(kind.freq);
    record->SetAmpl(kind.ampl);
    return record;
}

// The names differ slightly between the two sides: the kind's smooth goes to SetSmoothness.
Proc::Settings* recordOf(const Pinwheel& kind)
{
    auto* record = new Proc::SettingsTransitionPinwheel;
    record->SetNum(kind.num);
    record->SetAmpl(kind.ampl);
    record->SetFreq(kind.freq);
    record->SetSmoothness(kind.smooth);
    return record;
}

Proc::Settings* recordOf(const Waterbrush& kind)
{
    auto* record = new Proc::SettingsTransitionWaterbrush;
    record->SetAngle(kind.angle);
    record->SetSize(kind.size);
    record->SetRough(kind.rough);
    return record;
}

// Direction and type are separate enumerations of the record, so each value is cast to its own.
Proc::Settings* recordOf(const Roll& kind)
{
    auto* record = new Proc::SettingsTransitionRoll;
    record->SetSize(kind.size);
    record->SetDir(as<Proc::SettingsTransitionRoll::Direction>(kind.dir));
    record->SetType(as<Proc::SettingsTransitionRoll::Type>(kind.type));
    return record;
}

// Takes only a type, but the kind stores it in type and not in mode, so typed cannot be used.
Proc::Settings* recordOf(const Twist& kind)
{
    auto* record = new Proc::SettingsTransitionTwist;
    record->SetType(as<Proc::SettingsTransitionTwist::Type>(kind.type));
    return record;
}

Proc::Settings* recordOf(const Pageturn& kind)
{
    auto* record = new Proc::SettingsTransitionPageturn;
    record->SetDir(as<Proc::SettingsTransitionPageturn::Direction>(kind.dir));
    record->SetType(as<Proc::SettingsTransitionPageturn::Type>(kind.type));
    return record;
}

// The record of a transition that claims to be of Kind, or null when it is an object of another class.
template <class Kind> Proc::Settings* recordAs(const Object& transition)
{
    // The id is a data member and does not prove the class. The pointer form of dynamic_cast gives
    // null on a mismatch instead of throwing, so an object with a wrong id is logged and refused,
    // not read as a class it is not.
    const auto* kind = dynamic_cast<const Kind*>(&transition);
    if (!kind) {
        LOG(ERROR) << "Transition::SettingsFactory: the " << transition.GetNameInArchive() << " carries the type id "
                   << transition.id << " of " << Kind::archiveName << "; it gets no settings";
        return nullptr;
    }
    // The overload is chosen at compile time from Kind, so a kind without its own recordOf is
    // normally noticed when building.
    return recordOf(*kind);
}

Proc::Settings* recordFor(const Object& transition)
{
    // A new kind needs a case here as well as a recordOf overload; without the case its id falls
    // to the default and it gets no settings. Two kinds with the same TYPE_ID would not compile,
    // since case values must differ.
    switch (transition.id) {
    case FadeInFadeOut::TYPE_ID:
        return recordAs<FadeInFadeOut>(transition);
    case Crossfade::TYPE_ID:
        return recordAs<Crossfade>(transition);
    case KenBurns::TYPE_ID:
        return recordAs<KenBurns>(transition);
    case Blur::TYPE_ID:
        return recordAs<Blur>(transition);
    case OrigamiPleats::TYPE_ID:
        return recordAs<OrigamiPleats>(transition);
    case OrigamiValley::TYPE_ID:
        return recordAs<OrigamiValley>(transition);
    case OrigamiFlips::TYPE_ID:
        return recordAs<OrigamiFlips>(transition);
    case Smear::TYPE_ID:
        return recordAs<Smear>(transition);
    case BarnDoor::TYPE_ID:
        return recordAs<BarnDoor>(transition);
    case Circle::TYPE_ID:
        return recordAs<Circle>(transition);
    case SlidingDoor::TYPE_ID:
        return recordAs<SlidingDoor>(transition);
    case Slide::TYPE_ID:
        return recordAs<Slide>(transition);
    case Radial::TYPE_ID:
        return recordAs<Radial>(transition);
    case DirectCrossFade::TYPE_ID:
        return recordAs<DirectCrossFade>(transition);
    case Wipe::TYPE_ID:
        return recordAs<Wipe>(transition);
    case Matrix::TYPE_ID:
        return recordAs<Matrix>(transition);
    case Ripple::TYPE_ID:
        return recordAs<Ripple>(transition);
    case Snake::TYPE_ID:
        return recordAs<Snake>(transition);
    case Zoom::TYPE_ID:
        return recordAs<Zoom>(transition);
    case Scale::TYPE_ID:
        return recordAs<Scale>(transition);
    case Blinds::TYPE_ID:
        return recordAs<Blinds>(transition);
    case Push::TYPE_ID:
        return recordAs<Push>(transition);
    case Lens::TYPE_ID:
        return recordAs<Lens>(transition);
    case Spiral::TYPE_ID:
        return recordAs<Spiral>(transition);
    case Disintegrate::TYPE_ID:
        return recordAs<Disintegrate>(transition);
    case Shatter::TYPE_ID:
        return recordAs<Shatter>(transition);
    case RippleSmooth::TYPE_ID:
        return recordAs<RippleSmooth>(transition);
    case Pinwheel::TYPE_ID:
        return recordAs<Pinwheel>(transition);
    case Waterbrush::TYPE_ID:
        return recordAs<Waterbrush>(transition);
    case Roll::TYPE_ID:
        return recordAs<Roll>(transition);
    case Twist::TYPE_ID:
        return recordAs<Twist>(transition);
    case Pageturn::TYPE_ID:
        return recordAs<Pageturn>(transition);
    default:
        return nullptr; // no kind: 0, 26 to 31, above 38
    }
}

} // namespace

SettingsFactory::SettingsFactory()
    : Message::Details::Agent("Transition::SettingsFactory", true)
{
    // The cast gives the null pointer the type const Object*, which a bare nullptr would not
    // carry.
    subscribe(static_cast<const Object*>(nullptr));
}

void SettingsFactory::notify(const Details::SettingsRequest& request)
{
    if (!request.object)
        return;
    // Ownership starts here, so the record is freed on any way out of the function unless it is
    // released below.
    std::unique_ptr<Korrin::Proc::Settings> record(recordFor(*request.object));
    // Null means an id without a kind or an object of another class. Nothing is published then, so
    // a requester must not wait for an answer to every request.
    if (!record)
        return;
    // The record goes to whoever takes it from the reply; one that reaches nobody is freed here.
    if (publish(Details::SettingsNotification(request.object, record.get())) > 0)
        record.release();
}

} // namespace Transition
