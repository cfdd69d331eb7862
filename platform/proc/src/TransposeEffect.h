// The transpose effect: turns each frame clockwise by the record's quarter turns (four turns change nothing).
#pragma once

#include "FormatChangingEffect.h"
#include "PictureTurner.h"

#include "EffectBase.h"
#include "Korrin/Proc/IEffect.h"

#include <memory>
#include <mutex>

namespace Korrin {
namespace Proc {

class TransposeEffect final : public EffectBase<IOneInputEffectVideo>, public FormatChangingEffect
{
public:
    void Initialize(const Settings& settings) override;
    void SetSettings(const Settings& settings) override { Initialize(settings); }
    void Process(boost::intrusive_ptr<IDataVideo>& frame) override;
    void UpdateFormat(Conf::IFormatCodecVideo& format) const override;

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<PictureTurner> m_turner; // null: no turn
};

} // namespace Proc
} // namespace Korrin
