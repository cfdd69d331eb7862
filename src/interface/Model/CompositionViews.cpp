// The message views of compositions, their markers and their ranges, compiled once for every file that uses them.
#include "Composition/ViewBases.h"

template class Message::View<Composition::Object>;
template class Message::View<Composition::Marker>;
template class Message::View<Composition::Range>;
