/*
 * Turns button clicks into changes of the observed timeline or into signals for others to act on.
 * The three edits work on the shared selection and do nothing while shownTimeline finds no
 * timeline, which setTimeline supplies. The look of the slideshow button hangs on a property that
 * the style sheet reads.
 */
#include "EditPanel.h"

#include "EditPanelForm.h"

#include "Composition/Marker.h"
#include "Composition/Object.h"

#include <QEvent>
#include <QStyle>

#include <algorithm>
#include <map>

EditPanel::EditPanel(QWidget* parent)
    : Message::Details::Agent("EditPanel", true)
    , QWidget(parent)
    , form(std::make_unique<Ui_EditPanel>())
{
    form->setupUi(this);
    connect(form->slideShowButton, &QToolButton::clicked, this, &EditPanel::slideshowMasterRequested);
    // The button does not toggle: every click asks for the recording.
    connect(form->voiceOverButton, &QToolButton::clicked, this, [this] { emit voiceOverRequested(true); });
}

// Defined here because unique_ptr needs the complete Ui_EditPanel to delete it, and the header
// only declares that class.
EditPanel::~EditPanel() = default;

const Timeline::Object* EditPanel::shownTimeline() const
{
    // setTimeline forgets the old timeline before it observes another, so the first entry is the
    // one shown.
    const auto& known = Message::View<Timeline::Object>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

void EditPanel::setTimeline(const Timeline::Object* timeline)
{
    if (const Timeline::Object* current = shownTimeline())
        timelineForget(current);
    if (timeline)
        timelineObserve(timeline);
}

void EditPanel::splitCurrent()
{
    const Timeline::Object* timeline = shownTimeline();
    if (!timeline || !timeline->composition || !timeline->composition->marker)
        return;
    const long long position = timeline->composition->marker->position;
    std::map<const Timeline::Clip*, long long> offsets;
    for (const Timeline::Clip* clip : Timeline::ClipSet(selection().selected)) {
        const auto placement = timeline->clips.find(clip);
        if (placement == timeline->clips.end() || placement->second.track == Timeline::VideoAudioTrack)
            continue;
        const Timeline::ClipTiming& timing = placement->second;
        const long long lowest = timing.timestamp + Timeline::Clip::MIN_DURATION;
        const long long highest = timing.timestamp + timing.duration - Timeline::Clip::MIN_DURATION;
        // The clamp leaves a position between the bounds as it is, both bounds included. If the
        // minimum were 100, a clip at 1000 lasting 5000 would have bounds 1100 and 5900: position
        // 3000 stays and gives offset 2000, while 5950 becomes 5900 and is left out.
        if (position == std::max(lowest, std::min(position, highest)))
            offsets[clip] = position - timing.timestamp;
    }
    splitClips(timeline, offsets);
}

void EditPanel::rotateSelected()
{
    if (!shownTimeline())
        return;
    for (const Timeline::Clip* clip : Timeline::ClipSet(selection().selected)) {
        auto chain = clipChange(clip);
        // The remainder closes the full turn: 270 becomes 0, not 360.
        chain.value->angle = (clip->angle + 90) % 360;
    }
}

void EditPanel::deleteSelected()
{
    const Timeline::Object* timeline = shownTimeline();
    if (!timeline)
        return;
    // A copy, so that the loop does not depend on the selection staying unchanged while clips are
    // removed.
    const Timeline::ClipSet selected = selection().selected;
    auto chain = timelineChange(timeline);
    for (const Timeline::Clip* clip : selected)
        chain.value->removeClip(clip);
}

void EditPanel::showClipSettings()
{
    emit requestShowInspector(selection().selected);
}

void EditPanel::highlightSlideshowButton()
{
    setSlideshowHint(QStringLiteral("active"));
}

void EditPanel::clearHighlight()
{
    setSlideshowHint(QStringLiteral("normal"));
}

void EditPanel::setSlideshowHint(const QString& hint)
{
    // The style sheet's rules for the hint apply at once.
    style()->unpolish(form->slideShowButton);
    // Changing a property does not make Qt match the style sheet again, hence the unpolish before
    // and the polish after.
    form->slideShowButton->setProperty("styleHint", hint);
    style()->polish(form->slideShowButton);
}

void EditPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        form->retranslateUi(this);
    QWidget::changeEvent(event);
}

#include "moc_EditPanel.cpp"
