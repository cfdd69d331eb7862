// Device::Controller::AudioImpl: one audio output device of the player engine per audio output, at the output's
// volume, published as the output's IAudioRenderer. A volume change is applied to the device and echoed once to the
// output's owner, so that every observer hears it once more with equal values. GUI thread only.
#pragma once

#include "logic/Device/Controller.h"

#include "Connection/View.h"
#include "Korrin/Player/AudioOutputDevice.h"
#include "Korrin/Player/Renderers.h"

#include <QMap>

namespace Device {

class Controller::AudioImpl : public Connection::View<Output<Media::Audio>, Korrin::Player::IAudioRenderer>
{
public:
    using AudioOutput = Output<Media::Audio>;

    explicit AudioImpl(Controller& controller);
    ~AudioImpl() override;

    void outputAdded(const AudioOutput* output);
    void outputChanged(const AudioOutput* now, const AudioOutput* before);
    void outputRemoved(const AudioOutput* output);

    // The device control of an output, for tests; null when it has none.
    Korrin::Player::IAudioRendererControl* controlOf(const AudioOutput* output) const;
    int heldOutputCount() const { return devices.size(); }

private:
    using RendererRelation = Connection::View<AudioOutput, Korrin::Player::IAudioRenderer>;

    Controller& controller;
    QMap<const AudioOutput*, boost::intrusive_ptr<Korrin::Player::IAudioOutputDevice>> devices;
    QMap<const AudioOutput*, boost::intrusive_ptr<Korrin::Player::IAudioRendererControl>> controls;
    QMap<const AudioOutput*, boost::intrusive_ptr<Korrin::Player::IAudioRenderer>> renderers;
};

} // namespace Device
