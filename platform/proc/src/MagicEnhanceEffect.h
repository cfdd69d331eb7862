// The automatic picture enhancement, per frame and in this order: a contrast stretch of the luma between its 0.5 % and
// 99.5 % percentiles, blended at level / 2; a chroma gain of 1 + 0.2 x level, held back where a channel would clip;
// and a grey-world white balance that gives the three channels one mean. All three off leaves frames untouched.
// Pictures in other formats than BGRA are enhanced in BGRA and brought back to their format.
#pragma once

#include "EffectBase.h"
#include "PictureResizer.h"

#include "Korrin/Proc/SettingsEffectMagicEnhance.h"

#include <mutex>

namespace Korrin {
namespace Proc {

class MagicEnhanceEffect final : public EffectBase<IOneInputEffectVideo>
{
public:
    void Initialize(const Settings& settings) override; // SettingsEffectMagicEnhance only
    void SetSettings(const Settings& settings) override { Initialize(settings); }
    void Process(boost::intrusive_ptr<IDataVideo>& frame) override;

private:
    std::mutex m_mutex;
    SettingsEffectMagicEnhance m_settings;
    PictureResizer m_toBgra;
    PictureResizer m_back;
};

// The enhancement of one BGRA picture in place (width x height pixels, `stride` bytes a row).
void EnhancePicture(uint8_t* pixels, int stride, int width, int height, const SettingsEffectMagicEnhance& settings);

} // namespace Proc
} // namespace Korrin
