// Core::VideoDecoderImpl: decodes the raw stream of one video track and makes its thumbnails.
//
// Given no decoded stream, it builds one: the platform's decoder, behind a video filter unless the track is a still
// picture. Then, for each position asked for, in ascending order, it makes a 114 x 114 one-frame thumbnail stream
// (pictures larger than 4096 on their longer side are shrunk to 4096 first). A still picture is read once, and every
// position shares that one thumbnail. A position whose frame cannot be read is logged and has no thumbnail.
// Runs once on a decoding thread and touches only its own members; read on the GUI thread after its task finished.
#pragma once

#include "logic/Media/Decoders.h"

#include "Korrin/Proc/SettingsResizer.h"

#include <map>

namespace Korrin {
namespace Core {
class CoreManager;
}
} // namespace Korrin

namespace Core {

class VideoDecoderImpl : public Media::VideoDecoder
{
public:
    VideoDecoderImpl(boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw,
        boost::intrusive_ptr<Korrin::Proc::IStreamVideo> decoded, std::set<long long> previewPositions);

    void execute() override;

    boost::intrusive_ptr<Korrin::Proc::IStreamRaw> streamRaw() const override { return raw; }
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> streamDecoded() const override { return decoded; }
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> streamPreview(long long position) const override;
    std::set<long long> previewPositions() const override { return positions; }

    // The resizer settings of a thumbnail, and of the shrink that comes first for very large pictures.
    static Korrin::Proc::SettingsResizer thumbnailSettings();
    static Korrin::Proc::SettingsResizer preShrinkSettings();
    static constexpr unsigned LargestPicture = 4096;

private:
    void decode(Korrin::Core::CoreManager& core);
    void extractPreviews(Korrin::Core::CoreManager& core);

    boost::intrusive_ptr<Korrin::Proc::IStreamRaw> raw;
    std::set<long long> positions; // milliseconds
    boost::intrusive_ptr<Korrin::Proc::IStreamVideo> decoded;
    std::map<long long, boost::intrusive_ptr<Korrin::Proc::IStreamVideo>> previews;
};

} // namespace Core
