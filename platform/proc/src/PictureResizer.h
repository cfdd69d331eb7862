// Resizes and converts pictures by a SettingsResizer with libswscale; shared by the resize effect and filter.
#pragma once

#include "Korrin/Proc/IData.h"
#include "Korrin/Proc/OwnedFF.h"
#include "Korrin/Proc/SettingsResizer.h"

namespace Korrin {
namespace Proc {

class PictureResizer
{
public:
    void Configure(const SettingsResizer& settings) { m_settings = settings; }
    const SettingsResizer& Settings() const { return m_settings; }
    void SetOutputPixelFormat(int code); // std::invalid_argument for unknown codes
    int OutputPixelFormat() const { return m_outputCode; }

    // A new picture in the output format and size, with the input's time and length.
    boost::intrusive_ptr<IDataVideo> Resize(IDataVideo& input);

private:
    SettingsResizer m_settings;
    int m_outputCode = 30;
    ScalerPtr m_scaler;
};

// The size and pixel aspect of a frame.
Conf::FrameInfo FrameInfoOf(IDataVideo& frame);

} // namespace Proc
} // namespace Korrin
