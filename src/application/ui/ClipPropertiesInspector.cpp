/*
 * Edits volume, speed, duration, effects and transition of the chosen clips in a modal dialog that
 * works on the live timeline. showInspector or showTransitionInspector picks the clips and the
 * block fillers, fills the form and calls run, which brackets exec with a transaction. A control's
 * slot notes in one of two sets that it was touched; applySettings, scheduled with a short delay,
 * then reads the current values and changes clips or their placements. Timeline notifications
 * return through timelineChanged and run the same fillers again. updatingControls mutes the slots
 * while an opening or a restore sets controls.
 */
#include "ClipPropertiesInspector.h"
#include "Format.h"

#include "ClipPropertiesInspectorForm.h"

#include "util/Workaround.h"

#include "Effect/AutoEnhance.h"
#include "Translator/Translator.h"

#include <QCursor>
#include <QEvent>
#include <QStyle>
#include <QTime>
#include <QTimeEdit>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using Timeline::Clip;
using Timeline::ClipTiming;

namespace {

constexpr int applyIntervalMs = 200;
constexpr long long defaultSlideDuration = 4000;
constexpr long long longestShownDuration = 24LL * 60 * 60 * 1000 - 1; // a time edit ends at 23:59:59.999

// Clamping comes before the cast, so the value fits an int and the time does not wrap past
// midnight: -5 gives 00:00:00.000, 90500 gives 00:01:30.500, and two days give 23:59:59.999.
QTime timeOf(long long milliseconds)
{
    return QTime(0, 0).addMSecs(static_cast<int>(std::min(std::max(milliseconds, 0LL), longestShownDuration)));
}

// A clip's playback speed: its full source length over its placement's source length (1 when that is empty).
double speedOf(const Clip* clip, const ClipTiming& timing)
{
    if (timing.sourceDuration <= 0 || clip->sourceDuration <= 0)
        return 1.0;
    // A clip with 10000 ms of source placed with a source length of 5000 plays at speed 2; placed
    // with 20000 it plays at 0.5.
    return static_cast<double>(clip->sourceDuration) / static_cast<double>(timing.sourceDuration);
}

QString speedTip(double speed)
{
    return ClipPropertiesInspector::tr("X %1").arg(speed, 0, 'f', 2);
}

} // namespace

// The scheduler gathers edits for applyIntervalMs before applySettings runs, so dragging a slider
// does not change the timeline at every step. Agent is a virtual base reached through the views
// and is therefore constructed here.
ClipPropertiesInspector::ClipPropertiesInspector(QWidget* parent)
    : Message::Details::Agent("ClipPropertiesInspector", true)
    , QDialog(parent)
    , ui(std::make_unique<Ui_ClipPropertiesInspector>())
    , applyScheduler(this, &ClipPropertiesInspector::applySettings, applyIntervalMs, Qt::CoarseTimer)
{
    ui->setupUi(this);
    Workaround::Ui::apply(this);
}

ClipPropertiesInspector::~ClipPropertiesInspector()
{
    // The form's controls signal to this object's own slots, and a time edit that loses its focus as the dialog closes
    // would still reach them once this part of the object is gone.
    for (QObject* control : findChildren<QObject*>())
        control->disconnect(this);
}

// The slider is logarithmic, which puts normal speed in the middle: 1 gives 0, 2 gives 30 (100
// times 0.301, rounded), 0.1 gives -100, 10 gives 100, and 20 is held at 100. A speed without a
// logarithm, zero or negative or not finite, counts as normal speed.
int ClipPropertiesInspector::speedToValue(double speed)
{
    if (!std::isfinite(speed) || speed <= 0.0)
        return 0;
    const double value = std::round(100.0 * std::log10(speed));
    return static_cast<int>(std::min(100.0, std::max(-100.0, value)));
}

// The inverse of speedToValue up to rounding: 30 gives about 1.995, not 2, so a speed read from
// the slider can differ slightly from the one that set it.
double ClipPropertiesInspector::valueToSpeed(int value)
{
    return std::pow(10.0, value / 100.0);
}

const Timeline::Object* ClipPropertiesInspector::observedTimeline() const
{
    const auto& known = Message::View<Timeline::Object>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

// The previous timeline is forgotten first, so at most one is observed and observedTimeline has no
// choice to make.
void ClipPropertiesInspector::setTimeline(const Timeline::Object* timeline)
{
    if (const Timeline::Object* current = observedTimeline())
        timelineForget(current);
    if (timeline)
        timelineObserve(timeline);
}

// Links point from the linked clip to its master, so finding a master's sound means walking all
// links. A linked clip counts only when it is placed on the VideoAudioTrack; null means the clip
// has no sound of its own.
const Clip* ClipPropertiesInspector::audioPart(const Timeline::Object* timeline, const Clip* clip) const
{
    for (const auto& [linked, link] : timeline->links) {
        if (link.master != clip)
            continue;
        const auto placed = timeline->clips.find(linked);
        if (placed != timeline->clips.end() && placed->second.track == Timeline::VideoAudioTrack)
            return linked;
    }
    return nullptr;
}

const Effect::AutoEnhance* ClipPropertiesInspector::autoEnhanceOf(const Clip* clip)
{
    // The first effect with the matching id decides; null stands for a clip without the effect,
    // which the callers treat as all flags off.
    for (const Effect::Object* effect : clip->effects) {
        if (effect && effect->id == Effect::AutoEnhance::ID)
            return dynamic_cast<const Effect::AutoEnhance*>(effect);
    }
    return nullptr;
}

// --- Recording edits ---------------------------------------------------------------------------------------------

void ClipPropertiesInspector::recordClipEdit(QWidget* control)
{
    if (updatingControls)
        return;
    // Only the control is noted, not its value: several changes within one delay collapse into one
    // entry, and applySettings reads the value the control shows by then.
    clipEditControls.insert(control);
    applyScheduler.post();
}

void ClipPropertiesInspector::recordTimelineEdit(QWidget* control)
{
    if (updatingControls)
        return;
    timelineEditControls.insert(control);
    applyScheduler.post();
}

void ClipPropertiesInspector::changeVolume(int)
{
    recordClipEdit(ui->volume);
}

void ClipPropertiesInspector::changeEffect()
{
    if (updatingControls)
        return;
    // A box that stood for differing clips is partially checked. Once the user has clicked it, the
    // third state is taken away, so further clicks alternate between on and off. sender() is the
    // clicked box because this runs as a slot.
    if (auto* box = qobject_cast<QCheckBox*>(sender()))
        box->setTristate(false);
    // The four boxes share one entry, their frame, as applyClipEdits rebuilds the whole effect
    // from all of them.
    recordClipEdit(ui->videoEffectsFrame);
}

void ClipPropertiesInspector::changeSpeed(int)
{
    recordTimelineEdit(ui->speed);
}

void ClipPropertiesInspector::changeDuration(const QTime&)
{
    recordTimelineEdit(ui->durationEdit);
}

void ClipPropertiesInspector::changeTransitionDuration(const QTime&)
{
    recordTimelineEdit(ui->transitionDurationEdit);
}

void ClipPropertiesInspector::applyTransitionDurationToAll()
{
    // Notes the same control as a change of the length itself: whether it goes to all transitions
    // is read from the check box when the edit is applied, so ticking the box alone spreads the
    // length shown.
    recordTimelineEdit(ui->transitionDurationEdit);
}

void ClipPropertiesInspector::removeTransition()
{
    recordTimelineEdit(ui->removeTransitionButton);
}

// --- Applying ----------------------------------------------------------------------------------------------------

void ClipPropertiesInspector::applyClipEdits(const Timeline::Object* timeline)
{
    const bool volume = clipEditControls.count(ui->volume) != 0;
    const bool effects = clipEditControls.count(ui->videoEffectsFrame) != 0;
    const int level = ui->volume->value();
    for (const Clip* clip : clips) {
        const auto placed = timeline->clips.find(clip);
        if (placed == timeline->clips.end())
            continue;
        auto chain = clipChange(clip);
        if (volume) {
            // A clip on the video track has its volume in its linked sound, so the level goes
            // there; without a linked sound the volume edit leaves that clip alone. Clips on other
            // tracks carry the level themselves.
            if (placed->second.track != Timeline::VideoTrack) {
                chain.value->volume = level;
            } else if (const Clip* sound = audioPart(timeline, clip)) {
                auto soundChain = clipChange(sound);
                soundChain.value->volume = level;
            }
        }
        if (!effects)
            continue;
        const Effect::AutoEnhance* current = autoEnhanceOf(clip);
        // A partially checked box means the clips differ and the user left it so; each clip then
        // keeps its own flag. With contrast on for one of two clips, a click on saturation gives
        // both the new saturation and leaves contrast on for the first and off for the second.
        const auto flag = [](const QCheckBox* box, bool now) {
            const Qt::CheckState state = box->checkState();
            return state == Qt::PartiallyChecked ? now : state == Qt::Checked;
        };
        // The effect is replaced, not altered. The flags are worked out from the current effect
        // before removeEffect takes it off the clip, since current is not to be read after that.
        auto enhance = std::make_unique<Effect::AutoEnhance>();
        enhance->magicEnhance = flag(ui->magicEnhanceCheckBox, current && current->magicEnhance);
        enhance->autoContrast = flag(ui->contrastCheckBox, current && current->autoContrast);
        enhance->autoSaturation = flag(ui->saturationCheckBox, current && current->autoSaturation);
        enhance->autoWhiteBalance = flag(ui->whiteBalanceCheckBox, current && current->autoWhiteBalance);
        if (current)
            chain.value->removeEffect(current);
        // With all four flags off no new effect is added, so the clip ends without one and the
        // unique_ptr frees the object. Otherwise release() hands it over to the clip's list.
        if (enhance->magicEnhance || enhance->autoContrast || enhance->autoSaturation || enhance->autoWhiteBalance)
            chain.value->effects.push_back(enhance.release());
    }
}

void ClipPropertiesInspector::applySettings()
{
    const Timeline::Object* timeline = observedTimeline();
    // Without clips or a timeline the waiting edits are dropped, so that they cannot reach the
    // clips of a later opening.
    if (clips.empty() || !timeline) {
        clipEditControls.clear();
        timelineEditControls.clear();
        return;
    }
    // Clip edits come first and use clip changes of their own; placements are changed afterwards
    // in one timeline change.
    if (!clipEditControls.empty())
        applyClipEdits(timeline);
    if (timelineEditControls.empty()) {
        clipEditControls.clear();
        return;
    }

    // Removing a transition is handled on its own: it concerns the first clip, the transition
    // inspector holding just one, and the other timeline edits waiting with it are dropped, as the
    // length of a removed transition has no use.
    if (timelineEditControls.count(ui->removeTransitionButton)) {
        const Clip* clip = *clips.begin();
        if (clip->transition && timeline->clips.count(clip)) {
            {
                // The inner scope ends the clip's change before the timeline's is opened.
                auto chain = clipChange(clip);
                chain.value->transition = nullptr;
            }
            auto chain = timelineChange(timeline);
            // The transition belongs to the clip but its length to the placement, so both have to
            // be reset.
            chain.value->clips.at(clip).transitionDuration = 0;
        }
        clipEditControls.clear();
        timelineEditControls.clear();
        return;
    }

    const bool duration = timelineEditControls.count(ui->durationEdit) != 0;
    const bool speed = timelineEditControls.count(ui->speed) != 0;
    const bool transitionDuration = timelineEditControls.count(ui->transitionDurationEdit) != 0;
    // Read once, so all the clips get the same speed: position 30 gives about 1.995, shown as "X
    // 2.00".
    const double factor = valueToSpeed(ui->speed->value());
    {
        auto chain = timelineChange(timeline);
        Timeline::Object& edit = *chain.value;
        for (const Clip* clip : clips) {
            const auto placed = edit.clips.find(clip);
            if (placed == edit.clips.end())
                continue;
            // Duration and speed exclude each other per clip: one with unlimited duration takes
            // the new length, any other takes the speed. A mixed selection can therefore receive
            // both edits in one pass.
            if (duration && clip->unlimitedDuration)
                placed->second.duration = Format::qTimeToMs(ui->durationEdit->time());
            if (speed && !clip->unlimitedDuration)
                edit.setClipSpeed(clip, factor);
            if (transitionDuration && clip->transition) {
                const long long length = Format::qTimeToMs(ui->transitionDurationEdit->time());
                // With the box ticked, the length goes to every placement on the timeline whose
                // clip has a transition, selected or not. The loop assigns lengths without adding
                // or removing entries, so placed stays valid.
                if (ui->applyToAllTransitions->isChecked()) {
                    for (auto& [other, timing] : edit.clips) {
                        if (other->transition)
                            timing.transitionDuration = length;
                    }
                } else {
                    placed->second.transitionDuration = length;
                }
            }
        }
        if (speed) {
            ui->speed->setToolTip(speedTip(factor));
            // The tip is shown at once while the pointer is on the slider, so the speed can be
            // read during a drag.
            if (ui->speed->underMouse())
                QToolTip::showText(QCursor::pos(), ui->speed->toolTip(), ui->speed);
        }
    }
    clipEditControls.clear();
    timelineEditControls.clear();
}

void ClipPropertiesInspector::restoreDefaults()
{
    const Timeline::Object* timeline = observedTimeline();
    if (!timeline || clips.empty())
        return;
    // Held until the timeline change below has gone out of scope, so control signals raised as it
    // closes are not recorded as user edits.
    updatingControls = true;
    {
        auto chain = timelineChange(timeline);
        Timeline::Object& edit = *chain.value;
        // Compares with the observed timeline and writes to the edited one, and writes only where
        // the length differs from the default.
        const auto defaultTransition = [&](const Clip* clip) {
            const auto placed = timeline->clips.find(clip);
            if (clip->transition && placed != timeline->clips.end()
                && placed->second.transitionDuration != Clip::DEFAULT_TRANSITION_DURATION)
                edit.clips.at(clip).transitionDuration = Clip::DEFAULT_TRANSITION_DURATION;
        };
        for (const Clip* clip : clips) {
            const auto placed = timeline->clips.find(clip);
            if (placed == timeline->clips.end())
                continue;
            const ClipTiming& timing = placed->second;
            // The transition inspector shows the transition only: it restores nothing else.
            if (!transitionInspector) {
                // A clip of unlimited duration goes back to its source length as duration. The
                // next test concerns speed: a clip with 10000 ms of source placed with 5000 has
                // speed 2 and is set back to 1.
                if (clip->unlimitedDuration && clip->sourceDuration != timing.duration)
                    edit.clips.at(clip).duration = clip->sourceDuration;
                if (clip->sourceDuration != timing.sourceDuration)
                    edit.setClipSpeed(clip, 1.0);
            }
            if (ui->applyToAllTransitions->isChecked()) {
                for (const auto& entry : timeline->clips)
                    defaultTransition(entry.first);
            } else {
                defaultTransition(clip);
            }
            if (transitionInspector)
                continue;
            // The same split as when a volume is applied: the linked sound for a clip on the video
            // track, possibly null, and the clip itself elsewhere.
            const Clip* sound = timing.track == Timeline::VideoTrack ? audioPart(timeline, clip) : clip;
            if (sound && sound->volume != 100) {
                auto soundChain = clipChange(sound);
                soundChain.value->volume = 100;
            }
            if (const Effect::AutoEnhance* enhance = autoEnhanceOf(clip)) {
                auto clipChain = clipChange(clip);
                clipChain.value->removeEffect(enhance);
            }
        }
    }
    updatingControls = false;
}

void ClipPropertiesInspector::buttonClicked(QAbstractButton* button)
{
    if (ui->buttonBox->standardButton(button) == QDialogButtonBox::RestoreDefaults)
        restoreDefaults();
}

// --- Opening -----------------------------------------------------------------------------------------------------

void ClipPropertiesInspector::resetDialogState()
{
    // Everything is hidden first, and the fillers show the frames they need; a block left from the
    // previous opening would otherwise stay visible.
    ui->commonPropertiesFrame->hide();
    ui->videoEffectsFrame->hide();
    ui->audioEffectsFrame->hide();
    ui->transitionFrame->hide();
    for (QTimeEdit* edit : { ui->transitionDurationEdit, ui->durationEdit }) {
        edit->clearFocus();
        edit->setCurrentSection(QDateTimeEdit::SecondSection);
    }
    // An opening gives the keys to no control, nor to the one that held them when the dialog last closed: the user
    // picks one with a click or with Tab.
    setFocus();
    ui->applyToAllTransitions->setChecked(false);
}

void ClipPropertiesInspector::rescale()
{
    // The fixed size from the last opening has to be lifted before adjustSize can follow the
    // blocks now shown; the constraint set at the end freezes the new size. Without a parent the
    // dialog is not moved.
    layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    adjustSize();
    if (QWidget* over = parentWidget()) {
        const QRect area = over->window()->frameGeometry();
        move(area.center() - rect().center());
    }
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void ClipPropertiesInspector::run()
{
    const Timeline::Object* timeline = observedTimeline();
    using Transaction = State::Transaction<Timeline::Object>;
    using Sender = Message::Details::Publisher<Transaction>;
    // Start goes out before exec, and one Commit or Rollback follows it whichever way the dialog
    // closes, so the edits applied live in between belong to one transaction.
    Sender::publish(Transaction(timeline, Transaction::Start));
    const int result = exec();
    if (result == QDialog::Accepted) {
        // An edit made within the last wait still belongs to this opening.
        if (!clipEditControls.empty() || !timelineEditControls.empty())
            applySettings();
        Sender::publish(Transaction(timeline, Transaction::Commit));
    } else {
        // Cleared before the roll back, so edits still waiting are discarded with the ones already
        // applied.
        clipEditControls.clear();
        timelineEditControls.clear();
        Sender::publish(Transaction(timeline, Transaction::Rollback));
    }
    // An empty clip set marks the dialog as closed: updateInspector returns on it, so later
    // timeline changes do not refill the form.
    clips.clear();
    blockFillers.clear();
    transitionInspector = false;
    // The refill of a roll back records its controls as edits: none of them is the user's, and the next opening must
    // not apply them to its clips.
    clipEditControls.clear();
    timelineEditControls.clear();
}

void ClipPropertiesInspector::showInspector(const Timeline::ClipSet& selected)
{
    const Timeline::Object* timeline = observedTimeline();
    if (!timeline)
        return;
    clips.clear();
    transitionInspector = false;
    for (const Clip* clip : selected) {
        const auto placed = timeline->clips.find(clip);
        if (placed == timeline->clips.end())
            continue;
        if (placed->second.track != Timeline::VideoAudioTrack) {
            clips.insert(clip);
            continue;
        }
        // A video clip's own sound stands for its video clip.
        const auto video = timeline->trackTiming(Timeline::VideoTrack);
        // The video clip is found by its start: a sound placed at 4000 stands for the clip that
        // starts at 4000 on the video track. If none starts there, the sound is left out.
        const auto match = video.find(placed->second.timestamp);
        if (match != video.end())
            clips.insert(match->second);
    }
    // The order matters from here on: reset hides the frames, the fillers show some again, rescale
    // measures the result, and run blocks until the dialog closes.
    resetDialogState();
    updatingControls = true;
    ui->changesToAllLabels->show();
    // Assigned before the page is chosen, because fillVideoPage appends the effects block to this
    // list.
    blockFillers = { &ClipPropertiesInspector::fillVolumeBlock, &ClipPropertiesInspector::fillSpeedBlock,
        &ClipPropertiesInspector::fillDurationBlock };
    const auto all = [this](Timeline::TrackType type) {
        return std::all_of(clips.begin(), clips.end(), [type](const Clip* clip) { return clip->type == type; });
    };
    // A selection of mixed types takes neither page and gets the three common blocks without the
    // effects.
    if (clips.empty() || all(Timeline::VideoTrack))
        fillVideoPage();
    else if (all(Timeline::VideoAudioTrack))
        fillAudioPage();
    updateBlocks();
    updatingControls = false;
    rescale();
    run();
}

void ClipPropertiesInspector::showTransitionInspector(const Clip* clip)
{
    if (!observedTimeline() || !clip)
        return;
    clips = { clip };
    transitionInspector = true;
    resetDialogState();
    setWindowTitle(tr("Transition Properties"));
    ui->changesToAllLabels->hide();
    updatingControls = true;
    // The only filler of this mode, so a live refill leaves the clip blocks hidden.
    blockFillers = { &ClipPropertiesInspector::fillTransitionBlock };
    updateBlocks();
    updatingControls = false;
    rescale();
    run();
}

// --- Filling -----------------------------------------------------------------------------------------------------

void ClipPropertiesInspector::updateBlocks()
{
    // A copy, so that a change of blockFillers while a filler runs cannot invalidate the loop.
    const std::vector<Filler> fillers = blockFillers;
    for (Filler filler : fillers)
        (this->*filler)();
}

void ClipPropertiesInspector::fillVideoPage()
{
    setWindowTitle(tr("Video Clip Properties"));
    ui->volumeLabel->setText(tr("Video volume"));
    ui->volumeLabel->setToolTip(tr("Set the volume for all selected video clips."));
    ui->speedLabel->setText(tr("Video speed"));
    ui->speedLabel->setToolTip(tr("Set the playback speed for all selected video clips."));
    ui->audioEffectsFrame->hide();
    blockFillers.push_back(&ClipPropertiesInspector::fillVideoEffectsBlock);
}

void ClipPropertiesInspector::fillAudioPage()
{
    setWindowTitle(tr("Audio Clip Properties"));
    ui->volumeLabel->setText(tr("Audio volume"));
    ui->volumeLabel->setToolTip(tr("Set the volume for all selected audio clips."));
    ui->speedLabel->setText(tr("Audio speed"));
    ui->speedLabel->setToolTip(tr("Set the playback speed for all selected audio clips."));
    ui->videoEffectsFrame->hide();
    ui->transitionFrame->hide();
    ui->audioEffectsFrame->hide();
}

void ClipPropertiesInspector::fillVolumeBlock()
{
    const Timeline::Object* timeline = observedTimeline();
    // The clip whose volume a clip's sound is: itself, or the own sound of a video-track clip.
    const auto soundOf = [&](const Clip* clip) -> const Clip* {
        const auto placed = timeline->clips.find(clip);
        if (placed == timeline->clips.end())
            return nullptr;
        return placed->second.track == Timeline::VideoTrack ? audioPart(timeline, clip) : clip;
    };
    // An audio clip, or a video-track clip with its own sound.
    const bool audible = std::any_of(clips.begin(), clips.end(), [&](const Clip* clip) {
        const auto placed = timeline->clips.find(clip);
        return clip->type == Timeline::VideoAudioTrack
            || (placed != timeline->clips.end() && placed->second.track == Timeline::VideoTrack
                && audioPart(timeline, clip));
    });
    ui->volumeLabel->setVisible(audible);
    ui->volumeFrame->setVisible(audible);
    if (!audible)
        return;
    ui->commonPropertiesFrame->show();
    // Audible implies at least one clip, so begin() can be dereferenced. The first clip's sound is
    // the reference the others are compared with; a first clip without a sound lends its own
    // volume.
    const Clip* first = *clips.begin();
    const Clip* reference = soundOf(first) ? soundOf(first) : first;
    int level = reference->volume;
    // Volumes that differ are shown as 100: 80 and 80 give 80, but 80 and 40 give 100. Clips of
    // unlimited duration do not take part in the comparison.
    if (clips.size() > 1) {
        for (const Clip* clip : clips) {
            if (clip->unlimitedDuration)
                continue;
            const Clip* sound = soundOf(clip);
            if (sound && sound->volume != reference->volume)
                level = 100;
        }
    }
    ui->volume->setValue(level);
}

void ClipPropertiesInspector::fillSpeedBlock()
{
    const Timeline::Object* timeline = observedTimeline();
    // Speeds are collected as slider positions, so 1.99 and 2.01 both count as 30. Clips of
    // unlimited duration have no speed and are skipped; if no others are left, the block is
    // hidden.
    std::vector<int> positions;
    for (const Clip* clip : clips) {
        const auto placed = timeline->clips.find(clip);
        if (!clip->unlimitedDuration && placed != timeline->clips.end())
            positions.push_back(speedToValue(speedOf(clip, placed->second)));
    }
    const bool shown = !positions.empty();
    ui->speedLabel->setVisible(shown);
    ui->speedFrame->setVisible(shown);
    if (!shown)
        return;
    ui->commonPropertiesFrame->show();
    // Clips count as playing at one speed when they sit at one slider position: after one apply their placements
    // are rounded each on its own, so their exact ratios differ slightly.
    const bool equal = std::all_of(positions.begin(), positions.end(), [&](int p) { return p == positions.front(); });
    ui->speed->setValue(equal ? positions.front() : 1);
    ui->speed->setToolTip(speedTip(valueToSpeed(ui->speed->value())));
}

void ClipPropertiesInspector::fillDurationBlock()
{
    const Timeline::Object* timeline = observedTimeline();
    // The counterpart of the speed block: just the clips of unlimited duration have a length to
    // edit here.
    std::vector<long long> durations;
    for (const Clip* clip : clips) {
        const auto placed = timeline->clips.find(clip);
        if (clip->unlimitedDuration && placed != timeline->clips.end())
            durations.push_back(placed->second.duration);
    }
    const bool shown = !durations.empty();
    ui->durationFrame->setVisible(shown);
    ui->durationLabel->setVisible(shown);
    if (!shown)
        return;
    ui->commonPropertiesFrame->show();
    ui->durationEdit->clearMaximumTime();
    // Done only before the dialog is on screen; during a live refill it would take the cursor from
    // a user who is editing.
    if (!isVisible()) {
        ui->durationEdit->clearFocus();
        ui->durationEdit->setCurrentSection(QDateTimeEdit::SecondSection);
    }
    const bool equal = std::all_of(durations.begin(), durations.end(), [&](long long d) { return d == durations[0]; });
    // Lengths that differ, such as 3000 and 5000, are shown as defaultSlideDuration, and the
    // "undefined" style hint tells this from a common length of 4000.
    showDuration(ui->durationEdit, equal ? durations.front() : defaultSlideDuration);
    setStyleHint(ui->durationEdit, equal ? "normal" : "undefined");
}

void ClipPropertiesInspector::showDuration(QTimeEdit* edit, long long milliseconds)
{
    // The edit the user types in keeps what it shows: a refill meanwhile (the apply of another control) would rewrite
    // its text and drop the digits typed since its last whole value, such as the first of the milliseconds. The apply
    // that follows the typing takes the edit's value.
    if (edit->hasFocus() && isVisible())
        return;
    // The minimum goes in before the time, and the edit holds any time to it: a shorter length,
    // such as a transition of 0, is shown as MIN_DURATION.
    edit->setMinimumTime(timeOf(Clip::MIN_DURATION));
    edit->setTime(timeOf(milliseconds));
}

void ClipPropertiesInspector::fillVideoEffectsBlock()
{
    ui->videoEffectsFrame->show();
    int magic = 0;
    int contrast = 0;
    int saturation = 0;
    int whiteBalance = 0;
    for (const Clip* clip : clips) {
        for (const Effect::Object* effect : clip->effects) {
            const auto* enhance = effect && effect->id == Effect::AutoEnhance::ID
                ? dynamic_cast<const Effect::AutoEnhance*>(effect)
                : nullptr;
            if (!enhance)
                continue;
            // Each flag adds 0 or 1, so a count equal to the number of clips means that all have
            // it. For three clips 3 gives checked, 1 or 2 partially checked and 0 unchecked;
            // without clips the boxes are unchecked.
            magic += enhance->magicEnhance;
            contrast += enhance->autoContrast;
            saturation += enhance->autoSaturation;
            whiteBalance += enhance->autoWhiteBalance;
        }
    }
    const int total = static_cast<int>(clips.size());
    const auto set = [total](QCheckBox* box, int count) {
        // changeEffect may have taken the third state away, and a refill can need it again.
        box->setTristate(true);
        box->setCheckState(count == total && total > 0 ? Qt::Checked
                : count > 0                            ? Qt::PartiallyChecked
                                                       : Qt::Unchecked);
    };
    set(ui->magicEnhanceCheckBox, magic);
    set(ui->contrastCheckBox, contrast);
    set(ui->saturationCheckBox, saturation);
    set(ui->whiteBalanceCheckBox, whiteBalance);
}

void ClipPropertiesInspector::fillTransitionBlock()
{
    const Timeline::Object* timeline = observedTimeline();
    const bool carried = std::any_of(clips.begin(), clips.end(), [](const Clip* clip) { return clip->transition; });
    ui->transitionFrame->setVisible(carried);
    if (!carried)
        return;
    QStringList names;
    // Equal names are listed once. A clip without a transition contributes an empty name, which
    // can thus occur at most once and is taken out below: "Fade", "Fade" and an empty name leave
    // "Fade".
    for (const Clip* clip : clips) {
        const QString name = clip->transition ? Translator::translate(clip->transition->tag) : QString();
        if (!names.contains(name))
            names << name;
    }
    const int empty = names.indexOf(QString());
    if (empty >= 0)
        names.removeAt(empty);
    const QString name = names.join(QStringLiteral(", "));
    const QFontMetrics metrics = ui->transitionNameLabel->fontMetrics();
    // The label is cut to its own width; the tip has the dialog's width and so shows more of a
    // long list.
    ui->transitionNameLabel->setText(metrics.elidedText(name, Qt::ElideRight, ui->transitionNameLabel->width()));
    ui->transitionNameLabel->setToolTip(metrics.elidedText(name, Qt::ElideRight, width()));

    std::vector<long long> durations;
    for (const Clip* clip : clips) {
        const auto placed = timeline->clips.find(clip);
        if (clip->transition && placed != timeline->clips.end())
            durations.push_back(placed->second.transitionDuration);
    }
    // The test for an empty list is needed because all_of holds for an empty range, and front()
    // would then have nothing to return.
    const bool equal = !durations.empty()
        && std::all_of(durations.begin(), durations.end(), [&](long long d) { return d == durations[0]; });
    showDuration(ui->transitionDurationEdit, equal ? durations.front() : Clip::DEFAULT_TRANSITION_DURATION);
    setStyleHint(ui->transitionDurationEdit, equal ? "normal" : "undefined");
}

void ClipPropertiesInspector::setStyleHint(QWidget* widget, const char* hint)
{
    // A style sheet that selects on a dynamic property is not evaluated again when the property
    // changes; unpolish and polish make the style look at the widget anew.
    widget->setProperty("styleHint", QString::fromLatin1(hint));
    style()->unpolish(widget);
    style()->polish(widget);
}

// --- Live refill -------------------------------------------------------------------------------------------------

void ClipPropertiesInspector::timelineChanged(
    const Timeline::Object* timeline, const Timeline::Object* old, const Timeline::Object* now)
{
    // The base view handles the change first, so a refill starts from its updated state. It is
    // done for the observed timeline, and only when the new state passed in is that very object.
    Timeline::View::timelineChanged(timeline, old, now);
    if (timeline == observedTimeline() && now == timeline)
        updateInspector();
}

void ClipPropertiesInspector::updateInspector()
{
    if (clips.empty())
        return;
    updateBlocks();
    // A refill that leaves nothing to show (the transition was removed) ends the opening as accepted.
    const bool anything = !ui->commonPropertiesFrame->isHidden() || !ui->videoEffectsFrame->isHidden()
        || !ui->audioEffectsFrame->isHidden() || !ui->transitionFrame->isHidden();
    // Accepting ends exec, and run then commits the transaction, so a removed transition stays
    // removed. Before the dialog is on screen there is no exec to end.
    if (!anything && isVisible())
        accept();
}

void ClipPropertiesInspector::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}

#include "moc_ClipPropertiesInspector.cpp"
