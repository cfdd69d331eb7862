#include "FuzzSupport.h"

#include "serialize/Predeclarator.h"
#include "serialize/Resolver.h"
#include "serialize/SerializerFake.h"

#include <QGuiApplication>
#include <QScreen>

namespace SerializeFuzz {

// The offscreen platform of Qt 5.15 never deletes its screen: held here, it stays reachable at exit, and the leak check
// reports only what the readers lose (as the test entry point does).
QScreen* heldScreen = nullptr;

void startApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
    heldScreen = QGuiApplication::primaryScreen();
}

void deleteGraph(Serialize::ISerializable* root)
{
    if (!root)
        return;
    Serialize::Resolver reached;
    Serialize::Predeclarator list;
    Serialize::SerializerFake<Serialize::ISerializer> walk(reached, list);
    (walk) & static_cast<Serialize::ISerializable const*>(root);
    for (Serialize::Predeclare const& record : list.predeclarations())
        if (record.poid == Serialize::ObjectId())
            delete reached.find(record.oid);
}

} // namespace SerializeFuzz
