// What the ffmpeg command decodes from a file, to hold the layer's decoders against: the md5 of every picture as
// `-f framemd5` gives it, and the samples of an audio track as 32-bit floats.
#pragma once

#include "Korrin/Proc/IData.h"

#include <QStringList>

#include <string>
#include <vector>

namespace ReferenceDecode {

// The md5 of each picture of the first video track, in the layout `-f framemd5` hashes (planes packed, no padding).
// `arguments` go between the input and the output (say "-pix_fmt", "bgra").
std::vector<std::string> FFmpegFrameMd5s(const std::string& path, const QStringList& arguments = {});
std::string FrameMd5(Korrin::Proc::IDataVideo& frame);

// The first audio track decoded from the start, channels interleaved.
std::vector<float> FFmpegSamples(const std::string& path);
// Appends a chunk's samples, channels interleaved, as floats.
void AppendSamples(Korrin::Proc::IDataAudio& chunk, std::vector<float>& samples);

} // namespace ReferenceDecode
