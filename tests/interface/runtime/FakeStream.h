// A processing stream that does nothing but count its references, for the stream records' tests.
#pragma once

#include "Korrin/RefCountedObject.h"

#include <boost/intrusive_ptr.hpp>

namespace Fake {

class Stream : public virtual Korrin::IRefCountable
{
};

class CountedStream final : public Korrin::RefCountedObject<Stream>
{
};

inline boost::intrusive_ptr<CountedStream> makeStream()
{
    return boost::intrusive_ptr<CountedStream>(new CountedStream);
}

} // namespace Fake
