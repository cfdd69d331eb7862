// The views of the two kinds of stream records the processing library renders: compiled once, in StreamViews.cpp,
// not in every file that provides or consumes streams. Include this instead of Stream/View.h.
#pragma once

#include "Stream/View.h"

#include "Korrin/Proc/IStream.h"

extern template class Message::View<Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>>;
extern template class Message::View<Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio>>;
