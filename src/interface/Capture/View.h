#pragma once

#include "Capture/Audio.h"
#include "Capture/CountDown.h"
#include "Model/ViewBase.h"

// Compiled once, in the model_views library, not in every file that uses these views.
extern template class Message::View<Capture::Audio>;
extern template class Message::View<Capture::CountDown>;

namespace Capture {

namespace Details {

class AudioViewBase : protected Message::View<Audio>
{
    SPLICERLY_VIEW_BASE(audio, Audio)
};

class CountDownViewBase : protected Message::View<CountDown>
{
    SPLICERLY_VIEW_BASE(countDown, CountDown)
};

} // namespace Details

// Turns state changes of a recording into its three events: entering recording, leaving it, entering failure. A
// recording that breaks off therefore reports stopped, then errored. Each event comes with the record whose state
// changed; by default that form calls the one without argument.
class AudioView : public Details::AudioViewBase
{
protected:
    void audioChanged(const Audio* record, const Audio* old, const Audio* now) override
    {
        using State = Audio::State;
        if (old->state != State::Recording && now->state == State::Recording)
            captureStarted(record);
        if (old->state == State::Recording && now->state != State::Recording)
            captureStopped(record);
        if (old->state != State::Failed && now->state == State::Failed)
            captureErrored(record);
    }
    using Details::AudioViewBase::audioChanged;

    virtual void captureStarted(const Audio* record) { captureStarted(); }
    virtual void captureStopped(const Audio* record) { captureStopped(); }
    virtual void captureErrored(const Audio* record) { captureErrored(); }
    virtual void captureStarted() { }
    virtual void captureStopped() { }
    virtual void captureErrored() { }
};

} // namespace Capture
