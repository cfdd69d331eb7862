/*
 * Reports the OpenGL version of Qt's default surface format through one shared instance, whose
 * initialized flag is set by the query and cleared by Deinitialize().
 */
#include "Korrin/Ogl/OglManager.h"

#include <QSurfaceFormat>

namespace Korrin {
namespace Ogl {

OglManager* OglManager::GetInstance()
{
    static OglManager instance;
    return &instance;
}

int OglManager::GetOglVersion()
{
    m_initialized = true;
    const QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    if (format.majorVersion() <= 0)
        return 0;
    // Version 3.3 gives 303 and 4.6 gives 406.
    return format.majorVersion() * 100 + format.minorVersion();
}

void OglManager::Deinitialize()
{
    m_initialized = false;
}

} // namespace Ogl
} // namespace Korrin
