/*
 * Fills the transition box from the stock list, offers the duration fields that apply, and on OK
 * rewrites the observed timeline. The constructor asks for the stock and notify rebuilds the box
 * from the answer; setTimeline must supply a timeline before accept has anything to edit. accept
 * works in two passes: it first resets durations and transitions of the clips, then requests a
 * transition for each clip collected from the video track. The item data of the box links the
 * passes to the stock, being either a fixed choice or an index into it.
 */
#include "SlideshowMaster.h"
#include "Format.h"

#include "SlideshowMasterForm.h"

#include "util/Workaround.h"

#include "Translator/Translator.h"
#include "serialize/Cloner.h"

#include <QMap>
#include <QTime>

#include <random>
#include <vector>

namespace {

using StockRequest = EditorCollection::GetStockItemsRequest<Transition::Object>;
using StockNotification = EditorCollection::GetStockItemsNotification<Transition::Object>;

constexpr int defaultSlideMs = 4000;

} // namespace

SlideshowMaster::SlideshowMaster(QWidget* parent)
    : Message::Details::Agent("SlideshowMaster", true)
    , QDialog(parent)
    , form(std::make_unique<Ui_SlideshowMaster>())
{
    form->setupUi(this);
    Workaround::Ui::apply(this);

    // The fixed choices stand also when no collection answers.
    notify(StockNotification({}));
    // Subscribing comes before the request, so that an answer sent during publish is not missed.
    Message::Subscriber<StockNotification>::subscribe(static_cast<const Transition::Object*>(nullptr));
    Message::Details::Publisher<StockRequest>::publish(StockRequest());

    const QTime start(0, 0);
    for (QTimeEdit* edit : { form->transitoinDuration, form->slideDuration }) {
        // The minimum is set before the initial times below, so those are held to it as well.
        edit->setMinimumTime(start.addMSecs(static_cast<int>(Timeline::Clip::MIN_DURATION)));
        edit->clearFocus();
        // The arrows step the current section, here seconds. The section exists only because
        // setupUi has already set the display format.
        edit->setCurrentSection(QDateTimeEdit::SecondSection);
    }
    form->transitoinDuration->setTime(start.addMSecs(static_cast<int>(Timeline::Clip::DEFAULT_TRANSITION_DURATION)));
    form->slideDuration->setTime(start.addMSecs(defaultSlideMs));
}

SlideshowMaster::~SlideshowMaster() = default;

const Timeline::Object* SlideshowMaster::observedTimeline() const
{
    const auto& known = Message::View<Timeline::Object>::knownObjects();
    return known.empty() ? nullptr : known.begin()->first;
}

void SlideshowMaster::setTimeline(const Timeline::Object* timeline)
{
    // The old timeline is dropped first, so at most one is known and observedTimeline can simply
    // take the first.
    if (const Timeline::Object* current = observedTimeline())
        timelineForget(current);
    if (timeline)
        timelineObserve(timeline);
    updateSlideDurationAvailability();
}

void SlideshowMaster::updateSlideDurationAvailability()
{
    const Timeline::Object* timeline = observedTimeline();
    if (!timeline)
        return;
    bool stills = false;
    for (const auto& entry : timeline->clips)
        stills = stills || entry.first->unlimitedDuration;
    form->labelSlideDuration->setEnabled(stills);
    form->slideDuration->setEnabled(stills);
}

void SlideshowMaster::updateTransitionDurationAvailability(int index)
{
    // An index of -1 or an entry without data reads as 0, which counts as a transition and leaves
    // the field enabled.
    const bool offered = form->transitions->itemData(index).toInt() != NoTransitions;
    form->labelTransitionDuration->setEnabled(offered);
    form->transitoinDuration->setEnabled(offered);
}

void SlideshowMaster::notify(const StockNotification& notification)
{
    stock = notification.items;
    QComboBox* box = form->transitions;
    // Refilling loses the user's choice: the first item added to the empty box becomes current, so
    // "Random transitions" is selected again.
    box->clear();
    box->addItem(QCoreApplication::translate("QDialog", "Random transitions"), RandomTransitions);
    box->addItem(QCoreApplication::translate("QDialog", "No transitions"), NoTransitions);
    box->insertSeparator(box->count());
    // One entry per shown name; of two transitions with one name the later one stands.
    QMap<QString, int> byName;
    for (int index = 0; index < static_cast<int>(stock.size()); ++index) {
        // The value is the place in the stock, not the row. With Wipe at 0 and Fade at 1, the
        // sorted box shows Fade in row 3 with data 1 and Wipe in row 4 with data 0.
        if (stock[index])
            byName.insert(Translator::translate(stock[index]->tag), index);
    }
    for (auto entry = byName.cbegin(); entry != byName.cend(); ++entry)
        box->addItem(entry.key(), entry.value());
}

void SlideshowMaster::accept()
{
    const Timeline::Object* timeline = observedTimeline();
    if (!timeline) {
        QDialog::accept();
        return;
    }
    const long long slide = Format::qTimeToMs(form->slideDuration->time());
    const long long transitionLength = Format::qTimeToMs(form->transitoinDuration->time());
    std::mt19937_64 generator(static_cast<std::uint64_t>(QTime::currentTime().msecsSinceStartOfDay()));

    const int choice = form->transitions->currentData().toInt();
    const bool random = choice == RandomTransitions;
    // Nothing to draw from, or a stock entry that is gone, puts no transition.
    const bool none = choice == NoTransitions || (random && stock.empty())
        || (!random && (choice < 0 || choice >= static_cast<int>(stock.size()) || !stock[choice]));

    std::vector<const Timeline::Clip*> videoClips;
    {
        // The timeline chain ends with this block, before the first transition request goes out.
        auto chain = timelineChange(timeline);
        for (auto& [clip, timing] : chain.value->clips) {
            if (clip->type == Timeline::VideoTrack && clip->unlimitedDuration)
                timing.duration = slide;
            {
                // The old transition and its length are cleared for clips of all tracks, so
                // choosing "No transitions" needs no further step.
                auto clipChain = clipChange(clip);
                clipChain.value->transition = nullptr;
            }
            timing.transitionDuration = 0;
            if (timing.track == Timeline::VideoTrack)
                videoClips.push_back(clip);
        }
    }

    if (!none) {
        Serialize::Cloner cloner;
        // The upper bound needs a stock that isn't empty, or size() - 1 would wrap round; none has
        // ruled that out.
        std::uniform_int_distribution<std::size_t> draw(0, stock.size() - 1);
        for (const Timeline::Clip* clip : videoClips) {
            const Transition::Object* source = random ? stock[draw(generator)] : stock[choice];
            // Each clip gets a copy of its own, so the stock object is never put on the timeline.
            // An empty stock entry drawn at random leaves that clip without a transition.
            Transition::Object* copy = source ? cloner.clone<Transition::Object>(source) : nullptr;
            if (copy)
                Timeline::View::publish(Timeline::TransitionAddRequest(timeline, clip, copy, transitionLength));
        }
    }
    QDialog::accept();
}

void SlideshowMaster::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Fits the dialog to its contents, then fixes that size by making minimum and maximum equal.
    adjustSize();
    setMinimumSize(size());
    setMaximumSize(size());
}

#include "moc_SlideshowMaster.cpp"
