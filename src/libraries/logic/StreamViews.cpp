/*
 * Instantiates both stream views that the header declares extern.
 */
#include "logic/StreamViews.h"

template class Message::View<Stream::Object<Media::Video, Korrin::Proc::IStreamVideo>>;
template class Message::View<Stream::Object<Media::Audio, Korrin::Proc::IStreamAudio>>;
