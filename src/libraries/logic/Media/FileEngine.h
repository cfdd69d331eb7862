// Media::Controller::FileEngine: the file provider's record of one owned file: its own copy of the path (the file's
// `path` points at it), and what the provider made or adopted for the file: composition, range and track records.
#pragma once

#include "logic/Media/Controller.h"

#include "Composition/Object.h"
#include "Media/File.h"
#include "Types/String.h"

#include <map>

namespace Media {

class Controller::FileEngine
{
public:
    const Media::File* file = nullptr; // null once detached
    Types::String path;
    Composition::Object* composition = nullptr;
    Composition::Range* range = nullptr;
    std::map<int, Media::File::Track::Video*> videoTracks; // by track index
    std::map<int, Media::File::Track::Audio*> audioTracks;
};

inline void clearObject(Controller::FileEngine& engine)
{
    engine.file = nullptr;
}

} // namespace Media
