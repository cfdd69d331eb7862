// Resizes and converts pictures by a SettingsResizer with libswscale; shared by the resize effect and filter.
#pragma once

#include "FrameData.h"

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
    // Any format libswscale writes, for the encoders.
    void SetOutputFormat(AVPixelFormat format);
    AVPixelFormat OutputFormat() const { return m_outputFormat; }

    // A new picture in the output format and size, with the input's time and length.
    boost::intrusive_ptr<IDataVideo> Resize(IDataVideo& input);
    // Whether the picture already is in the output format and size, so that resizing it would only copy it.
    bool Keeps(IDataVideo& input) const;
    // Whether resizing the picture would only change its pixel format, exactly as a resizer with default settings
    // converts it: the picture has the output size and pixel aspect, and the quality hint scales as the default's.
    bool OnlyConverts(IDataVideo& input) const;

private:
    // Everything a conversion depends on: a change makes a new scaler.
    struct ScalerKey
    {
        int fromWidth = 0, fromHeight = 0, fromFormat = -1, toWidth = 0, toHeight = 0, toFormat = -1, flags = 0;
        int colourSpace = 0, colourRange = 0;
        bool operator==(const ScalerKey& other) const;
    };
    // A scaler for the key, made the way FFmpeg's scale filter makes it: the picture's own colour matrix (BT.601
    // when it names none) and its range when it states one.
    SwsContext& Scaler(const ScalerKey& key);
    // Whether the picture has the output size and pixel aspect.
    bool KeepsSize(IDataVideo& input) const;

    SettingsResizer m_settings;
    AVPixelFormat m_outputFormat = AV_PIX_FMT_BGRA;
    ScalerPtr m_scaler;
    ScalerKey m_scalerKey;
    PicturePool m_pictures;
};

// The size and pixel aspect of a frame.
Conf::FrameInfo FrameInfoOf(IDataVideo& frame);

} // namespace Proc
} // namespace Korrin
