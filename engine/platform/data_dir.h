#pragma once
// The persistent-data directory: --data-dir when given, else $XDG_DATA_HOME/gritline, else
// ~/.local/share/gritline.
#include <string>

namespace grit {

struct DataDirectory {
    std::string path;
    /// False when the directory could not be created or written (progress then stays in memory).
    bool writable = false;
};

/// Resolves and creates the directory; `override` is the --data-dir value (may be empty).
DataDirectory resolveDataDirectory(const std::string& override);

}  // namespace grit
