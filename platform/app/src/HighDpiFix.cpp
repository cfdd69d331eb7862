/*
 * Sets Qt's two application-wide attributes for scaling the interface and using high-resolution
 * pixmaps.
 */
#include "Korrin/App/HighDpiFix.h"

#include <QCoreApplication>

namespace Korrin {
namespace App {

void HighDpiFix()
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

} // namespace App
} // namespace Korrin
