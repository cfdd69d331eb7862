#pragma once

// The renderers of the player engine, as the relation layer names them: a video output is connected to the renderer
// that draws its frames, an audio output to the one that plays its sound. Relations hold them by address only.
namespace Korrin {
namespace Player {

class IVideoRenderer;
class IAudioRenderer;

} // namespace Player
} // namespace Korrin
