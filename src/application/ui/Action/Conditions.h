#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <set>

namespace Composition {
class Object;
class Marker;
} // namespace Composition

namespace Timeline {
class Object;
class Clip;
} // namespace Timeline

// The names under which forms mark their controls ("condition" property) and the rules behind them.
namespace Action {

extern const char* const COND_COMPOSITION; // "composition"
extern const char* const COND_EXPORT; // "export"
extern const char* const COND_SELECTION; // "selection"
extern const char* const COND_VIDEOSELECTED; // "videoselected"
extern const char* const COND_UNDO; // "undo"
extern const char* const COND_REDO; // "redo"
extern const char* const COND_PASTE; // "paste"
extern const char* const COND_GOFORWARD; // "canForward"
extern const char* const COND_GOBACKWARD; // "canBackward"
extern const char* const COND_SPLIT; // "split"
extern const char* const COND_EDITABLE; // "editable"
extern const char* const COND_PROJECT; // "projectActions"
extern const char* const COND_INSPECTOR; // "inspector"
extern const char* const COND_FULLSCREEN; // "fullscreen"
extern const char* const COND_VOICEOVER; // "voiceover"
extern const char* const COND_SLIDESHOW; // "slideshow"
extern const char* const COND_PROJECT_SETTINGS; // "projectSettings"
extern const char* const COND_TIMELINE; // "timeline"
extern const char* const COND_POSITIONING; // "positioning"
extern const char* const COND_WORKSPACE; // "workspace"

// What one evaluation pass reads, taken once at its start. The selection is already filtered against the timeline's
// clips, so every rule may look its clips up in the timeline.
struct ConditionInputs
{
    const Composition::Object* composition = nullptr; // the observed composition
    const Composition::Marker* marker = nullptr; // the first marker the controller knows
    const Timeline::Object* timeline = nullptr;
    std::set<const Timeline::Clip*> selected;
    bool undo = false;
    bool redo = false;
    bool paste = false;
};

// The value of each condition over one pass's inputs. The rules that walk the selection or the timeline run at most
// once, the first time a name needs them; names outside the table hold. Disabling is the controller's business.
class Conditions
{
public:
    explicit Conditions(ConditionInputs inputs);

    // Whether `name` is one of the names above; any other name holds whatever the project, which a misspelt name in a
    // form would make a control that is never disabled.
    static bool known(const QString& name);
    // Every name above, those with a rule and those without, sorted.
    static QStringList names();

    bool value(const QString& name);

private:
    bool positionValid() const;
    bool videoSelected();
    bool slideshow();
    bool trackOne();
    bool split();
    bool inspector();

    ConditionInputs m_in;
    std::optional<bool> m_videoSelected;
    std::optional<bool> m_slideshow;
    std::optional<bool> m_trackOne;
    std::optional<bool> m_split;
    std::optional<bool> m_inspector;
};

} // namespace Action
