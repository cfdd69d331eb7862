// A video stream made of one given frame: thumbnails and blank pictures.
#pragma once

#include "Korrin/Proc/IStream.h"
#include "Korrin/Proc/Settings.h"

namespace Korrin {
namespace Proc {

class IStreamOneFrameVideo : public IStreamVideo
{
public:
    // Only a SettingsStreamOneFrame is accepted (std::invalid_argument otherwise).
    virtual void SetSettings(const Settings& settings) = 0;
};

struct StreamOneFrameVideo
{
    // The frame comes once after creation, after every seek inside the duration (the frame's length, 0 when the
    // frame has none) and after ReleaseInternalData(). A null frame throws std::invalid_argument.
    static boost::intrusive_ptr<IStreamOneFrameVideo> Create(boost::intrusive_ptr<IDataVideo> const& frame);
};

} // namespace Proc
} // namespace Korrin
