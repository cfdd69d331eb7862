/*
 * Puts one mutex around a PictureResizer, so that new settings or a new pixel format can not
 * arrive in the middle of a frame. Arguments are checked before the lock is taken.
 */
#include "ResizeEffect.h"

#include <stdexcept>

namespace Korrin {
namespace Proc {

const std::string IResize::CLASS_ID = "effect.resize";
const std::string IResizeComplex::EXTENDED_CLASS_ID = "effect.resize.complex";

void ResizeEffect::Initialize(const Settings& settings)
{
    const SettingsResizer* resizer = dynamic_cast<const SettingsResizer*>(&settings);
    if (!resizer)
        throw std::invalid_argument("Resizer: unsupported settings " + settings.GetClassId());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resizer.Configure(*resizer);
}

void ResizeEffect::SetOutputPixelFormat(int code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resizer.SetOutputPixelFormat(code);
}

void ResizeEffect::Process(boost::intrusive_ptr<IDataVideo>& frame)
{
    if (!frame)
        throw std::invalid_argument("Resizer: null frame");
    std::lock_guard<std::mutex> lock(m_mutex);
    // The caller's pointer is replaced only after Resize has returned; if it throws, the caller
    // still has the source frame.
    frame = m_resizer.Resize(*frame);
}

} // namespace Proc
} // namespace Korrin
