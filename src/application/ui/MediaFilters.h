#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

// Patterns and file dialog filters of the media type groups of the format library, and the media files of a folder.
// The groups' extensions come from the library at each call; DVD structure extensions never stand in a pattern.

// "*.ext" for each of the group's extensions, lower case, in the library's order, without the DVD group's.
QStringList getGroupExtList(const std::string& group);
// "<name> (<hint>) (<patterns>)", the hint part only when the group has one.
QString getGroupExtFilter(const std::string& group);
// Each group's entry followed by ";;", then "All Files (*.*)".
QString getExtFilterForDialog(const std::vector<std::string>& groups);
// The accepted media files under `path`, recursively: the folder's own files first, then depth first each
// subfolder's. Hidden entries and symbolic links are skipped; patterns match without regard to case. Handles the
// pending GUI events once per folder.
QStringList parseDirectory(const QString& path);
// The files under `folder` whose names match one of `patterns` ("*.ext" or any other wildcard, without regard to case;
// an empty list lets every name pass), recursively: the folder's own files first, then depth first each subfolder's,
// each folder in the directory's name order. Hidden entries and symbolic links are skipped, and a folder that the same
// scan has entered already (a bind mount can make the tree a cycle) is not entered again. `enteringFolder`, when set,
// runs as each folder is entered. A missing folder yields nothing.
QStringList findMatchingFiles(
    const QString& folder, const QStringList& patterns, const std::function<void()>& enteringFolder = {});
// Takes the files whose suffix is a DVD structure extension (any case) out of `files` and returns them.
QStringList filterFilesFromDVD(QStringList& files);
