// Records of the composition's own filters and effects: the audio mixing and crossfade spans of a smart map and the
// frame transfers of the preview and snapshot chains.
#pragma once

#include "Korrin/Proc/Settings.h"

#include <string>

namespace Korrin {
namespace Proc {

// Marks a span of an audio smart map in which every placement is heard, summed and clipped, instead of the top one.
class SettingsEffectAudioMixer : public Settings
{
public:
    static const std::string CLASS_ID; // "effect.audio.mixer"
    std::string GetClassId() const override { return CLASS_ID; }
};

// Crosses the two topmost placements of an audio smart map over a span: A * (1 - p) + B * p per sample.
class SettingsEffectAudioCrossfade : public Settings
{
public:
    static const std::string CLASS_ID; // "effect.audio.crossfade"
    std::string GetClassId() const override { return CLASS_ID; }
};

// Hands frames to the video output. Our frames are always in memory, so frames pass unchanged, and positions and
// seeks pass through.
class SettingsFrameUploader : public Settings
{
public:
    static const std::string CLASS_ID; // "frame.uploader"
    std::string GetClassId() const override { return CLASS_ID; }
};

// Brings frames back into memory: 0 for a snapshot, 1 in front of an encoder. Our frames are always in memory, so
// frames pass unchanged in both modes (the encoders convert to their own pixel format).
class SettingsFrameDownloader : public Settings
{
public:
    static const std::string CLASS_ID; // "frame.downloader"
    std::string GetClassId() const override { return CLASS_ID; }

    int mode = 0;
};

} // namespace Proc
} // namespace Korrin
