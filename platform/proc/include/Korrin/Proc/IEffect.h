// Effects: configured with a settings record, then applied to one frame or chunk at a time, or, for the effects that
// a smart map places over a span, to the two placements beneath them.
#pragma once

#include "Korrin/Core/ProcessingFactories.h"
#include "Korrin/Core/Property.h"
#include "Korrin/IRefCountable.h"
#include "Korrin/Proc/Factories.h"
#include "Korrin/Proc/IData.h"
#include "Korrin/Proc/Settings.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <string>
#include <vector>

namespace Korrin {
namespace Proc {

// Maps the time of an effect's span, 0 at its start and 1 at its end, to the effect's progress.
class TimeToProgress
{
public:
    explicit TimeToProgress(boost::function<double(double)> function);
    double operator()(double normalizedTime) const; // the function's value; the time itself without a function
    static double Linear(double normalizedTime); // the identity

private:
    boost::function<double(double)> m_function;
};

class IEffect : public virtual IRefCountable
{
public:
    // Copies the record; a record of another kind throws std::invalid_argument.
    virtual void Initialize(const Settings& settings) = 0;
    // Configures from a property tree (the colour space converter); an effect that takes none throws
    // std::invalid_argument.
    virtual void Initialize(const Core::Property& tree) = 0;
    virtual void SetSettings(const Settings& settings) = 0; // the same as Initialize(settings)
    // Copies the function. An effect over a span has the progress function(t) at the span's time t, limited to
    // [0, 1] (a value that is not a number counts as 0); linear until a function is set.
    virtual void SetProgressFunction(const TimeToProgress& function) = 0;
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

// Converts pictures to the first pixel format of its property tree (MakeSettings), keeping their size.
class IColorSpaceConverter : public IOneInputEffectVideo
{
public:
    static const std::string CLASS_ID;
    // The tree that lists the output pixel formats (the layer's codes: 2 RGB24, 30 BGRA, 0 YUV 4:2:0). Initialize
    // throws std::invalid_argument for a tree without a format or with a code the layer does not know.
    static Core::Property MakeSettings(const std::vector<int>& outputPixelFormats);
};

// A transition between the two topmost placements of a video smart map over the effect's span.
class ITransitionEffectVideo : public IEffect
{
public:
    // The picture at the span's time t (0 to 1) between `from`, the placement that started earlier (progress 0
    // shows it), and `to` (progress 1 shows it). Both are BGRA pictures of one size and stay unchanged; the result is
    // a new BGRA picture of that size. Pictures of other sizes or formats throw std::invalid_argument.
    virtual boost::intrusive_ptr<IDataVideo> Render(IDataVideo& from, IDataVideo& to, double normalizedTime) = 0;
};

// A transition between the two topmost placements of an audio smart map over the effect's span.
class ITransitionEffectAudio : public IEffect
{
public:
    // The samples between `from` (the earlier placement) and `to`, which share one sample description and count
    // and stay unchanged. The span's time runs evenly from `startTime` at the first sample to `endTime` at the
    // sample after the last. The result is a new chunk of the same description and count.
    virtual boost::intrusive_ptr<IDataAudio> Render(IDataAudio& from, IDataAudio& to, double startTime, double endTime)
        = 0;
};

} // namespace Proc
} // namespace Korrin
