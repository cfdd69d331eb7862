// Korrin::Proc::PicturePool (for the layer's own libraries and the program's providers of pictures).
#pragma once

#include "Korrin/Proc/IData.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/pixfmt.h>
}

namespace Korrin {
namespace Proc {

// Writable pictures of one format and size whose memory is used again once every frame over it is gone, so that a
// stream of pictures does not ask the system for new memory each time. Not shared between threads.
class PicturePool
{
public:
    // A writable picture (frame time and length 0), its contents left as they are; a 0 aspect part becomes 1:1.
    // Throws std::invalid_argument for a bad size, std::bad_alloc without memory.
    boost::intrusive_ptr<IDataVideo> Create(AVPixelFormat format, int width, int height, int ratioN, int ratioD);

private:
    struct PoolFree
    {
        void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
    };

    std::unique_ptr<AVBufferPool, PoolFree> m_pool; // freed once its last picture is
    int m_format = -1;
    int m_width = 0;
    int m_height = 0;
};

} // namespace Proc
} // namespace Korrin
