#pragma once

#include <QStringList>

#include <string>

// A list of paths as the text of a property tree: an array node named `name` with one unnamed string child per entry.
std::string serialize(const QStringList& list, const std::string& name);
// The string children of the tree read from `text`, in order; an empty list for an empty or unreadable text.
QStringList deserialize(const std::string& text);
