/*
 * Holds the live-object counter and expands the registration and definition macros for the
 * archived test classes, except Unregistered.
 */
#include "TestRecords.h"

namespace SerializeTest {

int Counted::live = 0;

SERIALIZE_REGISTER(Leaf)
SERIALIZE_REGISTER(Node)
SERIALIZE_REGISTER(Derived)
SERIALIZE_REGISTER(Pen)
SERIALIZE_REGISTER(Picture)

SERIALIZE_DEFINE(Leaf)
SERIALIZE_DEFINE(Node)
SERIALIZE_DEFINE(Derived)
SERIALIZE_DEFINE(Pen)
SERIALIZE_DEFINE(Picture)

} // namespace SerializeTest
