// The resize effect: one frame at a time, by a SettingsResizer, into the chosen pixel format.
#pragma once

#include "PictureResizer.h"

#include "EffectBase.h"
#include "Korrin/Proc/IEffect.h"

#include <mutex>

namespace Korrin {
namespace Proc {

class ResizeEffect final : public EffectBase<IResizeComplex>
{
public:
    void Initialize(const Settings& settings) override;
    void SetSettings(const Settings& settings) override { Initialize(settings); }
    void SetOutputPixelFormat(int code) override;
    void Process(boost::intrusive_ptr<IDataVideo>& frame) override;

private:
    std::mutex m_mutex;
    PictureResizer m_resizer;
};

} // namespace Proc
} // namespace Korrin
