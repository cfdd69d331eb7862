#pragma once

// Shared by the fuzz targets of the archive: a GUI application for pictures, and the deletion of a graph read back.

#include "serialize/ISerializable.h"

namespace SerializeFuzz {

void startApplication();
// Deletes the root and every object it reaches that no other object holds by value.
void deleteGraph(Serialize::ISerializable* root);

} // namespace SerializeFuzz
