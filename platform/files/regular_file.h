#pragma once

// Opening the files the program reads and writes as a user or a mishap may have left them: a named
// pipe must not block us, a device or a folder is not a file, and where links are not followed a
// link, symbolic or hard, is refused rather than written through.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace purrl::files {

enum class Links { Follow, Refuse };

struct Opened {
    int fd = -1;          // open and a regular file, or -1
    std::string problem;  // why not, when fd is -1: the system's reason, or what the path is instead
};

// open(2) with the given flags, never blocking, and only on a regular file. O_CREAT may be in the
// flags (with mode). The descriptor is close-on-exec and stays non-blocking, which a regular file
// ignores.
Opened open_regular(const std::filesystem::path& path, int flags, int mode, Links links);

// What stands at the path instead of a regular file, following links, in the words open_regular
// uses ("is a named pipe, not a file"); absent when nothing is there or a regular file is. Looks
// without opening, so nothing there can hold us up.
std::optional<std::string> not_a_regular_file(const std::filesystem::path& path);

// The whole content of a regular file of at most max_bytes; absent when it is not one, cannot be
// read, or is larger.
std::optional<std::vector<unsigned char>> read_regular(const std::filesystem::path& path, std::size_t max_bytes);

// The first bytes of a regular file, at most `count` of them (fewer when it is shorter); absent when it
// is not one or cannot be read.
std::optional<std::vector<unsigned char>> read_regular_head(const std::filesystem::path& path, std::size_t count);

}  // namespace purrl::files
