#include "TestRecords.h"

namespace SerializeTest {

int Counted::live = 0;

Serialize::Registrator const Leaf::s_registrator { Leaf::NameInArchive(), new Leaf::Creator };
Serialize::Registrator const Node::s_registrator { Node::NameInArchive(), new Node::Creator };
Serialize::Registrator const Derived::s_registrator { Derived::NameInArchive(), new Derived::Creator };
Serialize::Registrator const Pen::s_registrator { Pen::NameInArchive(), new Pen::Creator };
Serialize::Registrator const Picture::s_registrator { Picture::NameInArchive(), new Picture::Creator };

} // namespace SerializeTest
