/*
 * Decides, from one snapshot of the project, whether a named condition holds for the controls that
 * carry it. value() maps the name to a Rule through a hash table and evaluates that rule on the
 * ConditionInputs the object was built with; a name outside the table ends at Rule::Always. Plain
 * facts are read straight from the inputs, while the walks over clips keep their answer in an
 * optional. Because answers are cached and the inputs hold raw pointers, an object serves a single
 * pass and must not be used after the model has changed.
 */
#include "Action/Conditions.h"

#include "Composition/Object.h"
#include "Timeline/Object.h"

#include <QHash>
#include <QSet>

#include <map>

namespace Action {

const char* const COND_COMPOSITION = "composition";
const char* const COND_EXPORT = "export";
const char* const COND_SELECTION = "selection";
const char* const COND_VIDEOSELECTED = "videoselected";
const char* const COND_UNDO = "undo";
const char* const COND_REDO = "redo";
const char* const COND_PASTE = "paste";
const char* const COND_GOFORWARD = "canForward";
const char* const COND_GOBACKWARD = "canBackward";
const char* const COND_SPLIT = "split";
const char* const COND_EDITABLE = "editable";
const char* const COND_PROJECT = "projectActions";
const char* const COND_INSPECTOR = "inspector";
const char* const COND_FULLSCREEN = "fullscreen";
const char* const COND_VOICEOVER = "voiceover";
const char* const COND_SLIDESHOW = "slideshow";
const char* const COND_PROJECT_SETTINGS = "projectSettings";
const char* const COND_TIMELINE = "timeline";
const char* const COND_POSITIONING = "positioning";
const char* const COND_WORKSPACE = "workspace";

namespace {

// Always has no row in the table: it is what value() falls back to when the lookup finds nothing.
// A new rule needs a row in rules() and a case in value().
enum class Rule {
    Composition,
    Export,
    Selection,
    VideoSelected,
    Undo,
    Redo,
    Paste,
    Forward,
    Backward,
    Split,
    Inspector,
    Voiceover,
    Slideshow,
    Always,
};

const QHash<QString, Rule>& rules()
{
    // Built on the first call, so it does not depend on the order in which globals of other source
    // files are initialised.
    static const QHash<QString, Rule> table = {
        { COND_COMPOSITION, Rule::Composition },
        { COND_EXPORT, Rule::Export },
        { COND_SELECTION, Rule::Selection },
        { COND_VIDEOSELECTED, Rule::VideoSelected },
        { COND_UNDO, Rule::Undo },
        { COND_REDO, Rule::Redo },
        { COND_PASTE, Rule::Paste },
        { COND_GOFORWARD, Rule::Forward },
        { COND_GOBACKWARD, Rule::Backward },
        { COND_SPLIT, Rule::Split },
        { COND_INSPECTOR, Rule::Inspector },
        { COND_FULLSCREEN, Rule::Composition }, // shares the composition's rule
        { COND_VOICEOVER, Rule::Voiceover },
        { COND_SLIDESHOW, Rule::Slideshow },
    };
    return table;
}

// The names with no rule of their own: they hold unless a mode disables them.
const QSet<QString>& ruleless()
{
    static const QSet<QString> names
        = { COND_EDITABLE, COND_PROJECT, COND_PROJECT_SETTINGS, COND_TIMELINE, COND_POSITIONING, COND_WORKSPACE };
    return names;
}

} // namespace

Conditions::Conditions(ConditionInputs inputs)
    : m_in(std::move(inputs))
{ }

bool Conditions::known(const QString& name)
{
    return rules().contains(name) || ruleless().contains(name);
}

QStringList Conditions::names()
{
    // The two sets share no name, so the joined list holds none twice. Hash order is not stable,
    // hence the sort.
    QStringList names = rules().keys() + ruleless().values();
    names.sort();
    return names;
}

bool Conditions::value(const QString& name)
{
    const auto found = rules().constFind(name);
    const Rule rule = found == rules().constEnd() ? Rule::Always : found.value();
    // Until the controller has its project timeline every rule is false.
    if (!m_in.timeline && rule != Rule::Always)
        return false;
    switch (rule) {
    case Rule::Composition:
        return m_in.composition != nullptr;
    case Rule::Export:
        return m_in.timeline && m_in.timeline->composition;
    case Rule::Selection:
        return !m_in.selected.empty();
    case Rule::VideoSelected:
        return videoSelected();
    case Rule::Undo:
        return m_in.undo;
    case Rule::Redo:
        return m_in.redo;
    case Rule::Paste:
        return m_in.paste;
    // The limit is the range's length, not its end: with a range from 2000 to 10000 the length is
    // 8000, so a marker at 7999 can still go forward and one at 8000 cannot.
    case Rule::Forward:
        // Signed: a marker before the range's start still counts as before its end.
        return positionValid() && m_in.marker->position < m_in.composition->range->to - m_in.composition->range->from;
    case Rule::Backward:
        return positionValid() && m_in.marker->position > 0;
    case Rule::Split:
        return split();
    case Rule::Inspector:
        return inspector();
    case Rule::Voiceover:
        // Compared with `to` itself, where "canForward" takes the length: the two agree for ranges that start at 0.
        return trackOne() && positionValid() && m_in.marker->position != m_in.composition->range->to;
    case Rule::Slideshow:
        return slideshow();
    case Rule::Always:
        return true;
    }
    return true;
}

bool Conditions::positionValid() const
{
    return m_in.composition && m_in.composition->range && m_in.marker;
}

bool Conditions::videoSelected()
{
    // An empty optional means not computed yet. False is stored first, so a walk without a hit is
    // remembered as well.
    if (!m_videoSelected) {
        m_videoSelected = false;
        for (const Timeline::Clip* clip : m_in.selected) {
            if (clip->type == Timeline::VideoTrack) {
                m_videoSelected = true;
                break;
            }
        }
    }
    return *m_videoSelected;
}

bool Conditions::slideshow()
{
    if (!m_slideshow) {
        m_slideshow = false;
        if (m_in.timeline) {
            for (const auto& [clip, timing] : m_in.timeline->clips) {
                // Both tests are needed: the clip's own type and the track it is placed on can
                // differ.
                if (clip->type == Timeline::VideoTrack && timing.track == Timeline::VideoTrack) {
                    m_slideshow = true;
                    break;
                }
            }
        }
    }
    return *m_slideshow;
}

bool Conditions::trackOne()
{
    if (!m_trackOne) {
        // slideshow() already proves the case when a clip of video type lies on the video track;
        // the second walk is for clips of another type placed there.
        m_trackOne = slideshow();
        if (!*m_trackOne && m_in.timeline) {
            for (const auto& [clip, timing] : m_in.timeline->clips) {
                if (timing.track == Timeline::VideoTrack) {
                    m_trackOne = true;
                    break;
                }
            }
        }
    }
    return *m_trackOne;
}

// At the timeline's own composition marker, which is where the split command cuts (not the observed marker, which
// belongs to a preview while one is shown).
bool Conditions::split()
{
    if (m_split)
        return *m_split;
    // Stored ahead of the early return below, which thereby leaves a cached false.
    m_split = false;
    const Timeline::Object* timeline = m_in.timeline;
    if (!timeline || !timeline->composition || !timeline->composition->marker)
        return false;
    const long long position = timeline->composition->marker->position;
    for (const Timeline::Clip* clip : m_in.selected) {
        const Timeline::ClipTiming& timing = timeline->clips.at(clip);
        if (timing.track == Timeline::VideoAudioTrack)
            continue;
        // The timeline's rule only ever narrows this span; checking it first keeps a large selection cheap.
        const long long offset = position - timing.timestamp;
        // Both halves of a cut must keep the minimum length, and the transition's time does not
        // count. Were MIN_DURATION 100, a clip at 5000 lasting 3000 with a transition of 500 would
        // pass for offsets 100 to 2400, that is for markers from 5100 to 7400.
        if (offset < Timeline::Clip::MIN_DURATION
            || offset > timing.duration - timing.transitionDuration - Timeline::Clip::MIN_DURATION)
            continue;
        if (timeline->canSplit(clip, offset)) {
            m_split = true;
            break;
        }
    }
    return *m_split;
}

// A selection on several tracks opens the inspector only when it is video clips with their own linked sound.
bool Conditions::inspector()
{
    if (m_inspector)
        return *m_inspector;
    m_inspector = false;
    if (m_in.selected.empty())
        return false;
    const Timeline::Object& timeline = *m_in.timeline;
    bool oneTrack = true;
    const int firstTrack = timeline.clips.at(*m_in.selected.begin()).track;
    for (const Timeline::Clip* clip : m_in.selected) {
        // One title rules the inspector out, even when the whole selection lies on a single track.
        if (clip->type == Timeline::TitleTrack)
            return false;
        oneTrack = oneTrack && timeline.clips.at(clip).track == firstTrack;
    }
    if (oneTrack) {
        m_inspector = true;
        return true;
    }
    // timeline.links leads from a linked clip to its master. This is the reverse, and a multimap
    // because several clips can name the same master.
    std::multimap<const Timeline::Clip*, const Timeline::Clip*> linkedTo;
    for (const auto& [linked, link] : timeline.links)
        linkedTo.emplace(link.master, linked);
    // Starts as the whole selection and loses what is accounted for: clips on the video track and
    // their linked sounds. A video clip selected with its sound leaves nothing, so the rule holds;
    // a music clip from another track added to them stays behind, and it fails. Erasing a sound
    // that is not selected does nothing.
    std::set<const Timeline::Clip*> rest = m_in.selected;
    for (const Timeline::Clip* clip : m_in.selected) {
        if (timeline.clips.at(clip).track != Timeline::VideoTrack)
            continue;
        rest.erase(clip);
        const auto [first, last] = linkedTo.equal_range(clip);
        for (auto each = first; each != last; ++each) {
            const auto timing = timeline.clips.find(each->second);
            if (timing != timeline.clips.end() && timing->second.track == Timeline::VideoAudioTrack)
                rest.erase(each->second);
        }
    }
    m_inspector = rest.empty();
    return *m_inspector;
}

} // namespace Action
