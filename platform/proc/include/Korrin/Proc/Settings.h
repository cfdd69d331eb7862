// Settings records: plain values that configure filters, effects and streams.
#pragma once

#include <string>

namespace Korrin {
namespace Proc {

class Settings
{
public:
    virtual ~Settings() = default;
    virtual std::string GetClassId() const = 0;
};

// A one-frame stream yields its frame once per read after a seek when frameCount is 1.
class SettingsStreamOneFrame : public Settings
{
public:
    static const std::string CLASS_ID;
    std::string GetClassId() const override { return CLASS_ID; }

    int frameCount = 1;
};

} // namespace Proc
} // namespace Korrin
