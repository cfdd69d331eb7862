#pragma once

#include "Types/Archived.h"

namespace Capture {

// The number shown over the preview before a recording starts. The voice-over panel owns it as a member; the
// count-down controller draws it while it exists. Never rebuilt from an archive, so it is not registered.
class CountDown : public Serialize::ISerializable
{
    SPLICERLY_ARCHIVED(CountDown, "Capture::CountDown")

public:
    int value = 0;
};

template <class Archive> void CountDown::InteractionWithArchive(Archive& archive)
{
    if constexpr (Types::Archived::isLogging<Archive>)
        Types::Archived::field(archive, "value", value);
}

} // namespace Capture
