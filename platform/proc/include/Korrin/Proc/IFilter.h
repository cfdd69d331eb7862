// Filters: streams that read another stream and change what passes.
#pragma once

#include "Korrin/Core/Property.h"
#include "Korrin/Proc/IStream.h"
#include "Korrin/Proc/Settings.h"
#include "Korrin/Proc/SettingsResizer.h"

#include <string>

namespace Korrin {
namespace Proc {

class IFilterVideo : public IStreamVideo
{
public:
    // Adds the filter of the record (a resizer); another record throws std::invalid_argument.
    virtual void SetSettings(const Settings& settings) = 0;
};

struct IFilterResize
{
    static const std::string CLASS_ID; // "resize", the preset key
    // Reads "kind", "method", "width", "height", "aspect_x", "aspect_y", "quality"; missing ones keep the defaults.
    static SettingsResizer Property2Settings(const Core::Property& tree);
};

class IFilterFactory : public virtual IRefCountable
{
public:
    // Frames with increasing times, each lasting until the next one (the last until the duration), in a format of
    // the layer's picture memory (palette pictures become BGRA). Keeps the input's format record.
    virtual boost::intrusive_ptr<IFilterVideo> CreateVideoFilter(
        boost::intrusive_ptr<IStreamVideo> input, const std::string& impl)
        = 0;
    // CreateVideoFilter, then SetSettings.
    virtual boost::intrusive_ptr<IFilterVideo> CreateVideoFilter(
        boost::intrusive_ptr<IStreamVideo> input, const Settings& settings, const std::string& impl)
        = 0;
};

} // namespace Proc
} // namespace Korrin
