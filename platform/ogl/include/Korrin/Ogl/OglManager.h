#pragma once

namespace Korrin {
namespace Ogl {

// Process-wide OpenGL bookkeeping, asked once when the media core starts and shut down with it. It creates no OpenGL
// context, so it works without a GPU and under the offscreen platform. GUI thread only.
class OglManager
{
public:
    static OglManager* GetInstance();

    // major * 100 + minor of the default surface format; 0 when none is known.
    int GetOglVersion();
    void Deinitialize();

    bool IsInitialized() const { return m_initialized; }

private:
    OglManager() = default;

    bool m_initialized = false;
};

} // namespace Ogl
} // namespace Korrin
