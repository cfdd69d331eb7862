// How a picture is resized: the geometry every resizer, thumbnail and preview follows.
#pragma once

#include "Korrin/Conf/FrameInfo.h"
#include "Korrin/Proc/Settings.h"

#include <cstdint>
#include <string>

namespace Korrin {
namespace Proc {

class SettingsResizer : public Settings
{
public:
    static const std::string CLASS_ID; // the resize filter's id, "resize"
    std::string GetClassId() const override { return CLASS_ID; }

    enum Kinds { KIND_NONE = 0, KIND_SCALE = 4 };
    enum Methods { METHOD_STRETCH = 1, METHOD_FIT = 2, METHOD_LETTERBOX = 3, METHOD_CROP = 4, METHOD_FIT_SHRINK = 5 };
    enum Quality { QUALITY_MOVING = 0, QUALITY_STILL = 9 };

    std::string name; // unused
    int32_t resizeKind = KIND_NONE; // other values act as KIND_NONE
    int32_t resizeMethod = METHOD_LETTERBOX; // other values act as METHOD_LETTERBOX
    int32_t outputWidth = 0; // 0: the input's
    int32_t outputHeight = 0;
    int32_t aspectNum = 1; // pixel aspect of the output; 0 in either part means 1:1
    int32_t aspectDen = 1;
    int32_t qualityHint = QUALITY_MOVING;

    // The output frame for an input frame. Stretch, letterbox and crop give the target; fit gives the largest frame
    // with the input's display aspect inside the target; fit-shrink does the same within the input's display size
    // and rounds down to even sizes.
    Conf::FrameInfo GetOutputFrameSize(const Conf::FrameInfo& input) const;
};

} // namespace Proc
} // namespace Korrin
