// Effects: configured with a settings record, then applied to one frame or chunk at a time.
#pragma once

#include "Korrin/Core/ProcessingFactories.h"
#include "Korrin/Core/Property.h"
#include "Korrin/IRefCountable.h"
#include "Korrin/Proc/Factories.h"
#include "Korrin/Proc/IData.h"
#include "Korrin/Proc/Settings.h"

#include <boost/intrusive_ptr.hpp>
#include <string>

namespace Korrin {
namespace Proc {

class IEffect : public virtual IRefCountable
{
public:
    // Copies the record; a record of another kind throws std::invalid_argument.
    virtual void Initialize(const Settings& settings) = 0;
    virtual void SetSettings(const Settings& settings) = 0; // the same as Initialize(settings)
};

class IOneInputEffectVideo : public IEffect
{
public:
    virtual void Process(boost::intrusive_ptr<IDataVideo>& frame) = 0; // may replace the frame
};

class IOneInputEffectAudio : public IEffect
{
public:
    virtual void Process(boost::intrusive_ptr<IDataAudio>& chunk) = 0; // may replace the chunk
};

// Resizes by SettingsResizer into BGRA (code 30) pictures; the frame keeps its time and length.
class IResize : public IOneInputEffectVideo
{
public:
    static const std::string CLASS_ID;
};

// A resizer whose output pixel format is chosen (a code of the layer: 30 BGRA, 2 RGB24, 0 YUV 4:2:0).
class IResizeComplex : public IResize
{
public:
    static const std::string EXTENDED_CLASS_ID;
    virtual void SetOutputPixelFormat(int code) = 0; // std::invalid_argument for unknown codes
};

} // namespace Proc
} // namespace Korrin
