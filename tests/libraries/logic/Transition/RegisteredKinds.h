// Every transition kind a project can store, read from the archive registry rather than written out: a kind added to
// Kinds.h is here at once, so tests that walk these reach it, and tables of kinds can be checked against it.
#pragma once

#include "logic/Transition/Kinds.h"

#include "serialize/ObjectFactory.h"

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace TransitionTest {

// One new object of each registered kind, in the order of their type ids; the bare Transition::Object, which is no
// kind, is left out.
inline std::vector<std::unique_ptr<Transition::Object>> registeredKinds()
{
    const Serialize::ObjectFactory factory;
    std::vector<std::unique_ptr<Transition::Object>> kinds;
    for (const std::string& name : factory.RegisteredNames()) {
        std::unique_ptr<Serialize::ISerializable> object(factory.CreateObject(name.c_str()));
        auto* transition = dynamic_cast<Transition::Object*>(object.get());
        if (!transition || typeid(*transition) == typeid(Transition::Object))
            continue;
        object.release();
        kinds.emplace_back(transition);
    }
    std::sort(kinds.begin(), kinds.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
    return kinds;
}

// The archive names of the registered kinds, in the order of their type ids.
inline std::vector<std::string> registeredKindNames()
{
    std::vector<std::string> names;
    for (const auto& kind : registeredKinds())
        names.push_back(kind->GetNameInArchive());
    return names;
}

} // namespace TransitionTest
