#pragma once

// Replacing a small file's whole content so that a reader, or a crash at any moment, finds either
// the old content or the new, never a mix: the new content goes to a file beside it, to disk, and
// is renamed over it. The caller holds the file's lock, so a file left at that side name by a
// crash is ours to remove.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace purrl::platform {

// Absent when the content is in place. A file already there keeps its permissions.
std::optional<StoreFailure> replace_file(const std::filesystem::path& file, const std::string& content);

}  // namespace purrl::platform
