#include "logic/Device/AudioImpl.h"

#include <cmath>

namespace Device {

namespace {

// Equal volumes; two values that are no number count as equal, so the echo of such a volume ends.
bool sameVolume(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

Controller::AudioImpl::AudioImpl(Controller& controller)
    : Message::Details::Agent(controller.agentName(), false)
    , controller(controller)
{ }

Controller::AudioImpl::~AudioImpl() = default;

void Controller::AudioImpl::outputAdded(const AudioOutput* output)
{
    const boost::intrusive_ptr<Korrin::Player::IAudioOutputDevice> device = Korrin::Player::CreateAudioOutputDevice();
    const boost::intrusive_ptr<Korrin::Player::IAudioRendererControl> control = device->GetRendererControl();
    const boost::intrusive_ptr<Korrin::Player::IAudioRenderer> renderer = device->GetRenderer();
    devices[output] = device;
    renderers[output] = renderer;
    controls[output] = control;
    control->SetVolume(volumePercent(output->volume));
    RendererRelation::addConnection(output, renderer.get());
    outputChanged(output, output);
}

void Controller::AudioImpl::outputChanged(const AudioOutput* now, const AudioOutput* before)
{
    if (sameVolume(now->volume, before->volume) || !controls.contains(now))
        return;
    controls[now]->SetVolume(volumePercent(now->volume));
    // The owner announces the volume once more, so every observer hears that the device follows it.
    auto chain = controller.Device::View<AudioOutput>::outputChange(now);
    chain.value->playback = now->playback;
    chain.value->volume = now->volume;
}

void Controller::AudioImpl::outputRemoved(const AudioOutput* output)
{
    if (!renderers.contains(output))
        return;
    RendererRelation::removeConnection(output, renderers[output].get());
    renderers.remove(output);
    devices.remove(output);
    controls.remove(output);
}

Korrin::Player::IAudioRendererControl* Controller::AudioImpl::controlOf(const AudioOutput* output) const
{
    return controls.value(output).get();
}

} // namespace Device
