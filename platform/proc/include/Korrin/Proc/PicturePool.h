// Korrin::Proc::PicturePool (for the layer's own libraries and the program's providers of pictures).
#pragma once

#include "Korrin/Proc/IData.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace Korrin {
namespace Proc {

// Writable pictures whose memory is used again once every frame over it is gone, so that a stream of pictures does not
// ask the system for new memory each time: new memory costs a page fault for every page of it, which for a large
// picture is more than a whole conversion into it. The memory of a picture gone is kept for the next picture of the
// same byte size made by any pool, up to kKeptBytes in all, so that the memory one stream lets go (a clip that ends)
// serves the next (the transition and the clip that follow). A pool may be used on several threads at once. The memory
// kept belongs to the pictures of the project in use: once a project is replaced and its streams have gone,
// ReleaseKept gives it back, or the pictures of a closed project would stay resident until the process ends.
class PicturePool
{
public:
    static constexpr std::size_t kKeptBytes = std::size_t(256) << 20;

    // A writable picture (frame time and length 0), its contents left as they are; a 0 aspect part becomes 1:1.
    // Throws std::invalid_argument for a bad size, std::bad_alloc without memory.
    boost::intrusive_ptr<IDataVideo> Create(AVPixelFormat format, int width, int height, int ratioN, int ratioD);

    // Frees the memory kept for pictures to come (pictures still in use keep theirs); any thread.
    static void ReleaseKept();
    // The bytes kept for pictures to come.
    static std::size_t KeptBytes();
};

} // namespace Proc
} // namespace Korrin
