#include "TestRecords.h"

namespace SerializeTest {

int Counted::live = 0;

SERIALIZE_REGISTER(Leaf)
SERIALIZE_REGISTER(Node)
SERIALIZE_REGISTER(Derived)
SERIALIZE_REGISTER(Pen)
SERIALIZE_REGISTER(Picture)

} // namespace SerializeTest
