// The message views of video and audio formats and of media files, compiled once for every file that uses them.
#include "Media/View.h"

template class Message::View<Media::Video>;
template class Message::View<Media::Audio>;
template class Message::View<Media::File>;
