/*
 * Turns one raw audio stream into a decoded one through the media core's codec factory, and
 * reports failure by leaving the decoded stream null.
 */
#include "logic/Core/AudioDecoderImpl.h"

#include "Korrin/Core/CoreManager.h"
#include "Korrin/Proc/ICodecFactory.h"
#include "Korrin/Proc/ImplNames.h"

#include <stdexcept>

namespace Core {

AudioDecoderImpl::AudioDecoderImpl(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw)
    : raw(std::move(raw))
{ }

void AudioDecoderImpl::execute()
{
    try {
        Korrin::Core::CoreManager* core = Korrin::Core::CoreManager::Instance();
        if (!core->IsInitialized())
            throw std::runtime_error("The media core is not initialised");
        // Assigned only when the call succeeds, so an exception here or above leaves `decoded`
        // null and does not escape the task.
        decoded = core->GetCodecFactory()->CreateAudioDecoder(raw, Korrin::Proc::ImplNames::DEFAULT);
    } catch (const std::exception&) {
        // no decoded stream: the owner sees the decoding failed
    }
}

} // namespace Core
