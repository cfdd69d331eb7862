// ClipPropertiesInspector: the modal dialog that edits the selected clips (volume, playback speed, length of still
// images, automatic enhancement) or one transition (its duration, or its removal). Edits are live: each change of a
// control reaches the model 200 ms later through the inspector's setter chains, and the blocks refill from every
// change of the observed timeline. One opening is one undo step: the inspector starts a transaction on the timeline
// before it runs the dialog, commits it on OK (after applying an edit still pending) and rolls it back on Cancel.
// The main window makes one inspector and gives it the project's timeline. GUI thread only.
#pragma once

#include "Composition/View.h"
#include "State/View.h"
#include "Timeline/ClipSet.h"
#include "Timeline/View.h"

#include "Korrin/Util/Scheduler.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <set>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QTime;
class QTimeEdit;
class Ui_ClipPropertiesInspector;

namespace Effect {
class AutoEnhance;
}

class ClipPropertiesInspector : public QDialog,
                                public Timeline::View,
                                public Composition::View,
                                public State::View<Timeline::Object>
{
    Q_OBJECT

public:
    explicit ClipPropertiesInspector(QWidget* parent = nullptr);
    ~ClipPropertiesInspector() override;

    // Forgets the timeline observed so far and observes `timeline`.
    void setTimeline(const Timeline::Object* timeline);

    // The speed slider's scale: position v plays at 10^(v/100); a speed maps to the nearest position.
    static int speedToValue(double speed);
    static double valueToSpeed(int value);

public slots:
    // Run the dialog for a clip selection, or for the transition that `clip` carries; return once it closed.
    void showInspector(const Timeline::ClipSet& clips);
    void showTransitionInspector(const Timeline::Clip* clip);

protected:
    bool followsSelection() const override { return false; }
    bool followsClips() const override { return false; }
    void changeEvent(QEvent* event) override;
    void timelineChanged(
        const Timeline::Object* timeline, const Timeline::Object* old, const Timeline::Object* now) override;
    using Timeline::View::timelineChanged;

private:
    friend class Ui_ClipPropertiesInspector; // the form connects its controls to the private slots

private slots:
    void changeVolume(int value);
    void changeSpeed(int value);
    void changeDuration(const QTime& time);
    void changeTransitionDuration(const QTime& time);
    void changeEffect();
    void removeTransition();
    void applyTransitionDurationToAll();
    void buttonClicked(QAbstractButton* button);

private:
    using Filler = void (ClipPropertiesInspector::*)();

    const Timeline::Object* observedTimeline() const;
    // The sound of a video-track clip: the first clip linked to it that lies on the video's own audio track.
    const Timeline::Clip* audioPart(const Timeline::Object* timeline, const Timeline::Clip* clip) const;
    static const Effect::AutoEnhance* autoEnhanceOf(const Timeline::Clip* clip);

    void recordClipEdit(QWidget* control);
    void recordTimelineEdit(QWidget* control);
    void applySettings();
    void applyClipEdits(const Timeline::Object* timeline);
    void restoreDefaults();
    void run();

    void updateBlocks();
    void fillVolumeBlock();
    void fillSpeedBlock();
    void fillDurationBlock();
    void fillVideoEffectsBlock();
    void fillTransitionBlock();
    void fillVideoPage();
    void fillAudioPage();
    void resetDialogState();
    void rescale();
    void updateInspector();
    void setStyleHint(QWidget* widget, const char* hint);
    // Shows a duration in a time edit, at least the shortest clip's; not in an edit the user is typing in.
    void showDuration(QTimeEdit* edit, long long milliseconds);

    std::unique_ptr<Ui_ClipPropertiesInspector> ui;
    Timeline::ClipSet clips;
    std::set<QWidget*> clipEditControls;
    std::set<QWidget*> timelineEditControls;
    Korrin::Util::Scheduler<ClipPropertiesInspector> applyScheduler;
    bool updatingControls = false;
    bool transitionInspector = false; // the opening shows one transition
    std::vector<Filler> blockFillers;
};
