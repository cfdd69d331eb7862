// The effect chains: streams that pass every frame or chunk of their input through their effects, in the order the
// effects were added. Seeks, positions and the duration are the input's.
#pragma once

#include "FormatChangingEffect.h"
#include "LockedPassThrough.h"

#include "Korrin/Proc/IFilter.h"
#include <stdexcept>
#include <vector>

namespace Korrin {
namespace Proc {

// One template serves video and audio. The recursive mutex of the base guards the input, the
// effect list and the format together, so an effect is added between two reads and not in the
// middle of one.
template <class Chain, class Data, class Effect, class Format>
class EffectChain final : public LockedPassThrough<Chain, typename Chain::StreamType>
{
    using Base = LockedPassThrough<Chain, typename Chain::StreamType>;
    using Base::m_input;
    using Base::m_mutex;

public:
    explicit EffectChain(boost::intrusive_ptr<typename Chain::StreamType> input)
        : Base(std::move(input), "Effect chain")
    {
        // A clone, because effects added later rewrite this format in place and the input's own
        // must not change with it.
        m_format = m_input->GetFormatCodec() ? m_input->GetFormatCodec()->Clone() : Format::Create();
    }

    void AddEffect(boost::intrusive_ptr<Effect> effect) override
    {
        if (!effect)
            throw std::invalid_argument("Effect chain: null effect");
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Runs before the effect is stored: if it throws, the chain does not hold the effect.
        UpdateFormat(*effect);
        m_effects.push_back(std::move(effect));
    }

    boost::intrusive_ptr<Data> Read() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        boost::intrusive_ptr<Data> data = m_input->Read();
        for (const boost::intrusive_ptr<Effect>& effect : m_effects) {
            // Tested before each effect, so the null at the end of the input is not handed to one.
            if (!data)
                break;
            effect->Process(data);
        }
        return data;
    }

    boost::intrusive_ptr<Format> GetFormatCodec() const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // The chain's own object, not a copy: a later AddEffect() can change what the caller
        // holds.
        return m_format;
    }

private:
    void UpdateFormat(Effect& effect)
    {
        // Compiled for the video chain alone; in the audio chain adding an effect leaves the
        // format as it was.
        if constexpr (std::is_same<Format, Conf::IFormatCodecVideo>::value)
            if (const FormatChangingEffect* changing = dynamic_cast<const FormatChangingEffect*>(&effect))
                changing->UpdateFormat(*m_format);
    }

    boost::intrusive_ptr<Format> m_format;
    std::vector<boost::intrusive_ptr<Effect>> m_effects;
};

using EffectChainVideo = EffectChain<IEffectChainVideo, IDataVideo, IOneInputEffectVideo, Conf::IFormatCodecVideo>;
using EffectChainAudio = EffectChain<IEffectChainAudio, IDataAudio, IOneInputEffectAudio, Conf::IFormatCodecAudio>;

} // namespace Proc
} // namespace Korrin
