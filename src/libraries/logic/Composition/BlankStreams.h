// Black pictures and silence of any length in a composition's output format, for the holes of a composed stream.
#pragma once

#include "Media/Audio.h"
#include "Media/Video.h"

#include "Korrin/Proc/IStream.h"

#include <boost/intrusive_ptr.hpp>

namespace Composition {

// One black BGRA frame of the format's size, repeated at its frame rate, lasting exactly `duration` µs (none for a
// duration at or below 0).
boost::intrusive_ptr<Korrin::Proc::IStreamVideo> blankStream(const Media::Video* format, long long duration);
// Silence of `duration` µs in the format's layout, rate and sample format.
boost::intrusive_ptr<Korrin::Proc::IStreamAudio> blankStream(const Media::Audio* format, long long duration);

} // namespace Composition
