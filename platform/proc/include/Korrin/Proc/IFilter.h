// Filters: streams that read another stream and change what passes.
#pragma once

#include "Korrin/Core/ProcessingFactories.h"
#include "Korrin/Core/Property.h"
#include "Korrin/Proc/Factories.h"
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

} // namespace Proc
} // namespace Korrin
