// What an effect that changes the shape of its frames tells the streams that carry it.
#pragma once

#include "Korrin/Conf/IFormat.h"

namespace Korrin {
namespace Proc {

class FormatChangingEffect
{
public:
    // Changes the record of the frames that enter the effect into the record of those that leave it.
    virtual void UpdateFormat(Conf::IFormatCodecVideo& format) const = 0;

protected:
    ~FormatChangingEffect() = default;
};

} // namespace Proc
} // namespace Korrin
