#pragma once
// Content files held in memory (a downloaded bundle's), by content path. Asset loaders look
// here before the content folder, so a bundle's own sounds and pictures play and show.
#include <functional>
#include <string>

namespace grit {

/// The bytes of the content file at a path, or null when memory holds no such file.
using MemoryContent = std::function<const std::string*(const std::string& contentPath)>;

}  // namespace grit
