// SlideshowMaster: the wizard that gives the whole project one slide duration and one kind of transitions. OK sets
// every still picture of the video track to the slide duration, takes every transition off, and then, unless "No
// transitions" was chosen, puts a copy of the chosen stock transition (or of a randomly drawn one for each clip) at the
// end of every clip of the video track, through the timeline controller. The stock list comes from the transition
// collection, asked once when the wizard is built. Cancel changes nothing. GUI thread only.
#pragma once

#include "EditorCollection/Requests.h"
#include "Message/Publisher.h"
#include "Message/Subscriber.h"
#include "Timeline/View.h"
#include "Transition/Object.h"

#include <QDialog>

#include <deque>
#include <memory>

class Ui_SlideshowMaster;

class SlideshowMaster : public QDialog,
                        public Timeline::View,
                        public Message::Subscriber<EditorCollection::GetStockItemsNotification<Transition::Object>>,
                        public Message::Publisher<EditorCollection::GetStockItemsRequest<Transition::Object>>
{
    Q_OBJECT

public:
    // The user data of the two fixed choices of the transition box.
    static constexpr int RandomTransitions = 0x0BADF00D;
    static constexpr int NoTransitions = static_cast<int>(0xDEADF00D);

    explicit SlideshowMaster(QWidget* parent = nullptr);
    ~SlideshowMaster() override;

    // Observes the timeline to edit (never null) and enables the slide duration when it holds a still picture.
    void setTimeline(const Timeline::Object* timeline);
    void notify(const EditorCollection::GetStockItemsNotification<Transition::Object>& notification) override;

public slots:
    void accept() override;
    // The transition duration is offered unless "No transitions" is chosen.
    void updateTransitionDurationAvailability(int index);
    // The slide duration is offered when some clip of the timeline is a still picture.
    void updateSlideDurationAvailability();

protected:
    bool followsSelection() const override { return false; }
    bool followsClips() const override { return false; }
    void showEvent(QShowEvent* event) override;

private:
    const Timeline::Object* observedTimeline() const;

    std::unique_ptr<Ui_SlideshowMaster> form;
    std::deque<const Transition::Object*> stock;
};
