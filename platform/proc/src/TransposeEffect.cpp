/*
 * Turns a frame by swapping it for a rotated one, and swaps the sides in the format record to
 * match. Both follow the one turner that the last settings left behind, read and replaced under
 * the same mutex.
 */
#include "TransposeEffect.h"

#include "Korrin/Proc/DataFF.h"
#include "Korrin/Proc/SettingsEffectTranspose.h"

#include <stdexcept>

namespace Korrin {
namespace Proc {

void TransposeEffect::Initialize(const Settings& settings)
{
    const SettingsEffectTranspose* transpose = dynamic_cast<const SettingsEffectTranspose*>(&settings);
    if (!transpose)
        throw std::invalid_argument("Transpose: unsupported settings " + settings.GetClassId());
    // The second modulo brings negative turns into 0 to 3: -1 stays -1, then becomes 3, so 270
    // degrees.
    const int turns = ((transpose->GetQuarterTurns() % 4) + 4) % 4;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_turner = turns == 0 ? nullptr : std::make_unique<PictureTurner>(90 * turns);
}

void TransposeEffect::Process(boost::intrusive_ptr<IDataVideo>& frame)
{
    if (!frame)
        throw std::invalid_argument("Transpose: null frame");
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_turner)
        return;
    boost::intrusive_ptr<IDataVideo> turned = DataFF::AdoptVideo(m_turner->Turn(*frame->GetRawFrame()));
    turned->SetTime(frame->GetTime());
    turned->SetLength(frame->GetLength());
    frame = turned;
}

void TransposeEffect::UpdateFormat(Conf::IFormatCodecVideo& format) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A half turn keeps the sides; a quarter turn makes 720x576 into 576x720.
    if (!m_turner || m_turner->Degrees() == 180)
        return;
    const Conf::FrameInfo info = format.GetFrameInfo();
    format.InitByFrameAspect(info.height, info.width, info.aspectY, info.aspectX);
}

} // namespace Proc
} // namespace Korrin
