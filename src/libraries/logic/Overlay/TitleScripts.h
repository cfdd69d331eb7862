#pragma once

#include "logic/Overlay/TitleOverlayProvider.h"

// The title scripts. A script decides, for a title's range on the time line, which of the preset's items appear and
// when, how fast each item's animation plays, and whether an item keeps its own role or gets a movement of the
// script's own. Scripts keep no state: each call builds new items in the given scene, through the provider.
namespace TitleScripts {

// The 16 scripts by id, with the roles each declares.
QMap<QString, TitleOverlayProvider::ScriptDescription> table(const TitleOverlayProvider& provider);

} // namespace TitleScripts
