#pragma once
// A walk over a folder tree that hands every entry to a visitor.
#include <functional>
#include <string>

namespace upload {

struct EntryInfo {
  std::string name;    // base name
  bool isDir = false;  // a folder (a symbolic link never counts as one)
};

// Gets an entry's path, its information and the error met for it (empty when
// none); returns an error to end the walk, or empty to go on.
using WalkVisitor =
    std::function<std::string(const std::string& path, const EntryInfo& info, const std::string& error)>;

// Visits root first, then every entry below it in name order, descending into
// folders without following symbolic links. A root that cannot be examined
// is visited with the error; so is a folder that cannot be listed (which is
// then not descended into if the visitor goes on) and an entry that cannot be
// examined. Returns the first error a visitor returned, or empty.
std::string walkTree(const std::string& root, const WalkVisitor& visit);

}  // namespace upload
