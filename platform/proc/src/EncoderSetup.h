// Finding, configuring and opening encoders for the codec trees of the codec factory.
#pragma once

#include "Korrin/Core/Property.h"
#include "Korrin/Proc/FilterException.h"
#include "Korrin/Proc/OwnedFF.h"

#include <string>

namespace Korrin {
namespace Proc {

// The codec tree's codec id (Conf::IFormatCodec::TAG_CODEC_ID).
std::string CodecIdOf(const Core::Property& tree);

// The encoder of `type` for a codec id (LookUpEncoder). FilterException when there is none: code 10 for the MP3
// codec, 13 for any other, both with the codec id.
const AVCodec& FindEncoder(const std::string& codecId, AVMediaType type);

// A context for the encoder with the tree's bit rate and its mode, and the global-header flag. FilterException with
// code 3 for a tree whose values can not be read.
CodecContextPtr NewEncoderContext(const AVCodec& encoder, const Core::Property& tree);

// Opens the configured context. FilterException when the encoder refuses: code 11 for the MP3 codec, 13 for any
// other, with the codec id.
void OpenEncoder(AVCodecContext& context, const std::string& codecId);

// Reads a tree value, turning an unreadable one into FilterException with code 3.
template <class Read> auto ReadTree(const Read& read) -> decltype(read())
{
    try {
        return read();
    } catch (const Core::PropertyException& error) {
        KORRIN_THROW_FILTER(std::string("Invalid codec settings: ") + error.what(), ERROR_INVALID_FORMAT);
    }
}

} // namespace Proc
} // namespace Korrin
