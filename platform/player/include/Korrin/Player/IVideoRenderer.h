// Draws the frames a player core shows. Implementations accept calls from player threads and the GUI thread at once.
#pragma once

#include "Korrin/IRefCountable.h"
#include "Korrin/Proc/IData.h"

#include <boost/intrusive_ptr.hpp>

namespace Korrin {
namespace Player {

class IVideoRenderer : public virtual IRefCountable
{
public:
    typedef int AlignmentFlag; // Qt::Alignment bits; 36 centres
    virtual void DisplayImage(boost::intrusive_ptr<Proc::IDataVideo> frame) = 0; // null clears the picture
    // A picture over the frames, BGRA with premultiplied alpha; null removes it.
    virtual void DisplayOverlayImage(boost::intrusive_ptr<Proc::IDataVideo> frame, AlignmentFlag alignment) = 0;
    virtual void PrepareForRender(unsigned int width, unsigned int height) = 0;
};

} // namespace Player
} // namespace Korrin
